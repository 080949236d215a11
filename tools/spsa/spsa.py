#!/usr/bin/env python3
"""SPSA tuning of the full search's numbers (Python 3 standard library only).

  spsa.py lines PROGRAM              print the tuning build's parameter lines
  spsa.py run --program PROGRAM --state FILE [options]

`run` reads the parameter lines of a program built with -DCORVANE_TUNE=ON
("name, int, value, min, max, c_end, r_end", from its UCI command "spsa"), or
of --params FILE, then plays iterations: each draws a sign per parameter, sets
one copy of the program to the values pushed up by the step c_k and one to the
values pushed down, plays game pairs between them through match.py and moves
every value by the result. After every iteration it prints a progress line and
rewrites the state file (everything a resumed run needs) and the values file
(the current values as parameter lines); started again with the same state
file, it carries on from the next iteration with the same draws.

The schedule, per parameter, over N iterations (A = --A-ratio x N):
  c = c_end x N^gamma, a = r_end x c_end^2 x (A + N)^alpha,
  c_k = c / k^gamma, a_k = a / (A + k)^alpha, R_k = a_k / c_k^2,
  value += R_k x c_k x (wins - losses of the pushed-up copy) x sign.
"""

import argparse
import dataclasses
import json
import math
import os
import random
import subprocess
import sys
import tempfile

STATE_FORMAT = 1


@dataclasses.dataclass
class Parameter:
    name: str
    value: float
    min: int
    max: int
    c_end: float
    r_end: float

    def clamp(self, v):
        return min(max(v, self.min), self.max)


def read_parameters(text):
    """The parameters of the lines "name, int, value, min, max, c_end, r_end";
    blank lines and lines starting with # are skipped. Raises ValueError with
    the line's number on anything else."""
    params = []
    for number, line in enumerate(text.splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        fields = [f.strip() for f in line.split(",")]
        if len(fields) != 7 or fields[1] != "int":
            raise ValueError("line %d: want 'name, int, value, min, max, c_end, r_end': %r"
                             % (number, line))
        try:
            p = Parameter(fields[0], float(fields[2]), int(fields[3]), int(fields[4]),
                          float(fields[5]), float(fields[6]))
        except ValueError:
            raise ValueError("line %d: a number is not one: %r" % (number, line)) from None
        if not p.name or not p.min <= p.value <= p.max or p.c_end <= 0 or p.r_end <= 0:
            raise ValueError("line %d: value outside [min, max] or a step not above 0: %r"
                             % (number, line))
        params.append(p)
    if not params:
        raise ValueError("no parameter lines")
    return params


def format_parameters(params):
    """The parameter lines of params, values rounded as the program takes them."""
    return "".join("%s, int, %d, %d, %d, %s, %s\n" % (p.name, round(p.value), p.min, p.max,
                                                       _number(p.c_end), _number(p.r_end))
                   for p in params)


def _number(x):
    return str(int(x)) if float(x).is_integer() else repr(float(x))


def program_lines(program, commands=()):
    """The program's parameter lines after the UCI setoption commands given."""
    script = "uci\n" + "".join(c + "\n" for c in commands) + "spsa\nquit\n"
    # The program's exit status after "quit" says nothing: its lines do.
    out = subprocess.run([program], input=script, capture_output=True, text=True,
                         timeout=60).stdout
    lines = [l for l in out.splitlines() if l.count(",") == 6 and ", int, " in l]
    if not lines:
        raise ValueError("%s printed no parameter lines: is it a tuning build "
                         "(-DCORVANE_TUNE=ON)?" % program)
    return "\n".join(lines) + "\n"


@dataclasses.dataclass
class Schedule:
    iterations: int
    a_ratio: float = 0.1
    alpha: float = 0.602
    gamma: float = 0.101

    def steps(self, p, k):
        """(c_k, R_k) of parameter p at iteration k (from 1)."""
        n = self.iterations
        big_a = self.a_ratio * n
        c = p.c_end * n ** self.gamma
        a = p.r_end * p.c_end ** 2 * (big_a + n) ** self.alpha
        c_k = c / k ** self.gamma
        a_k = a / (big_a + k) ** self.alpha
        return c_k, a_k / c_k ** 2


def signs(seed, k, count):
    """The iteration's +1/-1 per parameter: the same for the same seed and k,
    so that a resumed run draws what the uninterrupted one would have."""
    rng = random.Random("%d:%d" % (seed, k))
    return [1 if rng.random() < 0.5 else -1 for _ in range(count)]


def perturbed(params, schedule, seed, k):
    """(plus values, minus values, signs, c_k per parameter) of iteration k."""
    flips = signs(seed, k, len(params))
    plus, minus, cs = [], [], []
    for p, s in zip(params, flips):
        c_k, _ = schedule.steps(p, k)
        plus.append(p.clamp(p.value + c_k * s))
        minus.append(p.clamp(p.value - c_k * s))
        cs.append(c_k)
    return plus, minus, flips, cs


def update(params, schedule, k, flips, result):
    """Moves every value by iteration k's result (wins - losses of the plus side)."""
    for p, s in zip(params, flips):
        c_k, r_k = schedule.steps(p, k)
        p.value = p.clamp(p.value + r_k * c_k * result * s)


def iterate(params, schedule, seed, k, play):
    """One iteration: play(plus values, minus values) returns (wins, draws,
    losses) of the plus side; returns that triple."""
    plus, minus, flips, _ = perturbed(params, schedule, seed, k)
    wins, draws, losses = play(plus, minus)
    update(params, schedule, k, flips, wins - losses)
    return wins, draws, losses


# --- the state file ----------------------------------------------------------

def write_whole(path, text):
    """Replaces path with text only once text is written whole: a failed write
    leaves the old file as it was."""
    directory = os.path.dirname(os.path.abspath(path))
    fd, temporary = tempfile.mkstemp(dir=directory, prefix=".spsa-")
    try:
        with os.fdopen(fd, "w") as f:
            f.write(text)
            f.flush()
            os.fsync(f.fileno())
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def save_state(path, run):
    write_whole(path, json.dumps(run, indent=1) + "\n")


def load_state(path):
    with open(path) as f:
        run = json.load(f)
    if run.get("format") != STATE_FORMAT:
        raise ValueError("%s: not a state file of this driver (format %r)"
                         % (path, run.get("format")))
    return run


def state_parameters(run):
    return [Parameter(**p) for p in run["params"]]


# --- games through match.py ---------------------------------------------------

def match_player(args, names):
    """A play() that runs args.pairs game pairs through match.py between the
    program set to the plus values and the program set to the minus values."""
    here = os.path.dirname(os.path.abspath(__file__))
    match = args.match or os.path.join(here, "..", "..", "..", "shared", "tools", "match.py")
    openings = args.openings or os.path.join(os.path.dirname(match), "openings.fen")
    with open(openings) as f:
        count = sum(1 for line in f if line.strip() and not line.startswith("#"))
    state = {"next": 0}

    def engine(name, values):
        fields = ["name=" + name, "proto=uci", "cmd=" + args.program, "option.Threads=1",
                "option.Hash=%d" % args.hash, "option.OwnBook=false"]
        fields += ["option.%s=%d" % (n, round(v)) for n, v in zip(names, values)]
        return ["--engine"] + fields

    def play(plus, minus):
        start = (args.opening_offset + state["next"]) % count
        state["next"] += args.pairs
        with tempfile.TemporaryDirectory(prefix="spsa-") as d:
            records = os.path.join(d, "games.jsonl")
            command = [sys.executable, match, "play"] + engine("plus", plus) + \
                engine("minus", minus) + [
                    "--games", str(2 * args.pairs), "--concurrency", str(args.concurrency),
                    "--openings", openings, "--opening-start", str(start),
                    "--jsonl", records]
            command += ["--nodes", str(args.nodes)] if args.nodes else ["--tc", args.tc]
            subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
            with open(records) as f:
                return tally(f.read())

    return play


def tally(jsonl):
    """(wins, draws, losses) of the engine named plus in match.py's records;
    unfinished games count for neither. Games lost by a fault (time, an
    illegal move, a crash) are named on standard error: a value that makes
    the program fail is no strength."""
    wins = draws = losses = 0
    for line in jsonl.splitlines():
        if not line.strip():
            continue
        rec = json.loads(line)
        if rec.get("fault"):
            print("spsa: %s - %s: %s %s" % (rec["white"], rec["black"], rec["result"],
                                           rec.get("reason", "")), file=sys.stderr)
        white_score = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}.get(rec["result"])
        if white_score is None:
            continue
        score = white_score if rec["white"] == "plus" else 1.0 - white_score
        wins += score == 1.0
        draws += score == 0.5
        losses += score == 0.0
    return wins, draws, losses


# --- the command line ---------------------------------------------------------

def run_command(args, player=None):
    if os.path.exists(args.state):
        run = load_state(args.state)
        print("resuming %s after iteration %d of %d" % (args.state, run["iteration"],
                                                       run["schedule"]["iterations"]),
              flush=True)
    else:
        if args.params:
            with open(args.params) as f:
                text = f.read()
        else:
            text = program_lines(args.program)
        params = read_parameters(text)
        run = {"format": STATE_FORMAT, "seed": args.seed, "iteration": 0,
               "games": [0, 0, 0],
               "schedule": dataclasses.asdict(Schedule(args.iterations, args.a_ratio,
                                                       args.alpha, args.gamma)),
               "start": [dataclasses.asdict(p) for p in params],
               "params": [dataclasses.asdict(p) for p in params]}
        save_state(args.state, run)
    schedule = Schedule(**run["schedule"])
    params = state_parameters(run)
    play = (player or match_player)(args, [p.name for p in params])
    # Openings follow on from where the stopped run was.
    args.opening_offset = run["iteration"] * args.pairs
    values_path = args.values or os.path.splitext(args.state)[0] + ".values"
    played = 0
    while run["iteration"] < schedule.iterations:
        if args.stop_after is not None and played >= args.stop_after:
            break
        if args.stop_file and os.path.exists(args.stop_file):
            print("stop file %s found: stopping after iteration %d"
                  % (args.stop_file, run["iteration"]), flush=True)
            break
        k = run["iteration"] + 1
        result = iterate(params, schedule, run["seed"], k, play)
        run["iteration"] = k
        played += 1
        run["games"] = [a + b for a, b in zip(run["games"], result)]
        run["params"] = [dataclasses.asdict(p) for p in params]
        save_state(args.state, run)
        write_whole(values_path, format_parameters(params))
        w, d, l = run["games"]
        print("iteration %d/%d: %d-%d-%d (all %d games: +%d =%d -%d) %s" % (
            k, schedule.iterations, *result, w + d + l, w, d, l,
            " ".join("%s=%.2f" % (p.name, p.value) for p in params)), flush=True)
    return 0


def arguments(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    lines = sub.add_parser("lines", help="print a tuning build's parameter lines")
    lines.add_argument("program")
    run = sub.add_parser("run", help="run or resume a tuning run")
    run.add_argument("--program", required=True, help="a tuning build of the program")
    run.add_argument("--state", required=True, help="the run's state file (resumed if present)")
    run.add_argument("--values", help="the current values' file (default: STATE.values)")
    run.add_argument("--params", help="parameter lines to tune (default: the program's)")
    run.add_argument("--iterations", type=int, default=10000)
    run.add_argument("--a-ratio", type=float, default=0.1, help="A as a share of the iterations")
    run.add_argument("--alpha", type=float, default=0.602)
    run.add_argument("--gamma", type=float, default=0.101)
    run.add_argument("--seed", type=int, default=1)
    run.add_argument("--pairs", type=int, default=1, help="game pairs per iteration")
    run.add_argument("--concurrency", type=int, default=2)
    run.add_argument("--tc", default="5+0.05")
    run.add_argument("--nodes", type=int, help="play go nodes N instead of a clock")
    run.add_argument("--hash", type=int, default=16)
    run.add_argument("--match", help="match.py (default: ../shared/tools/match.py)")
    run.add_argument("--openings", help="openings file (default: beside match.py)")
    run.add_argument("--stop-after", type=int, help="play at most this many iterations now")
    run.add_argument("--stop-file", help="stop before the next iteration once this file exists")
    args = parser.parse_args(argv)
    if args.command == "run" and (args.iterations < 1 or args.pairs < 1 or args.concurrency < 1):
        parser.error("--iterations, --pairs and --concurrency take 1 or more")
    return args


def main(argv=None):
    args = arguments(argv)
    try:
        if args.command == "lines":
            sys.stdout.write(format_parameters(read_parameters(program_lines(args.program))))
            return 0
        return run_command(args)
    except (OSError, ValueError, subprocess.SubprocessError) as e:
        print("spsa: %s" % e, file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
