#!/usr/bin/env python3
"""Writes the Chess960 start-position perft suite: all 960 starts, numbered as
the Chess960 literature numbers them (518 is standard chess), one line each
"FEN ;D1 n ;D2 n ...", counted by corvane-perft.

  tools/chess960-suite.py [--perft PATH] [--depth N] [--jobs N]
                          [--reference PATH] [-o FILE]

--reference runs a UCI engine that plays Chess960 (for example Debian's
/usr/games/stockfish) as a black box over its pipe and fails on any count it
gives otherwise, listing the root moves whose counts differ. CI never needs it.
"""
import argparse
import multiprocessing
import os
import subprocess
import sys

KNIGHTS = [(0, 1), (0, 2), (0, 3), (0, 4), (1, 2), (1, 3), (1, 4), (2, 3), (2, 4), (3, 4)]


def back_rank(n):
    """The back rank of start n as letters from the a to the h file."""
    rank = [None] * 8
    rank[2 * (n % 4) + 1] = "B"  # the light-squared bishop on b, d, f or h
    n //= 4
    rank[2 * (n % 4)] = "B"  # the dark-squared one on a, c, e or g
    n //= 4

    def place(letter, nth):
        free = [f for f in range(8) if rank[f] is None]
        rank[free[nth]] = letter

    place("Q", n % 6)
    n //= 6
    first, second = KNIGHTS[n]
    place("N", second)  # the later square first, so the earlier count still holds
    place("N", first)
    for letter in "RKR":
        place(letter, 0)
    return "".join(rank)


def start_fen(n):
    rank = back_rank(n)
    rooks = [f for f in range(8) if rank[f] == "R"]
    files = "abcdefgh"
    castling = (files[rooks[1]].upper() + files[rooks[0]].upper() + files[rooks[1]] +
                files[rooks[0]])
    return f"{rank.lower()}/pppppppp/8/8/8/8/PPPPPPPP/{rank} w {castling} - 0 1"


def corvane_count(perft, fen, depth, divide=False):
    out = subprocess.run([perft, fen, str(depth), "--chess960"] + (["--divide"] if divide else []),
                         check=True, capture_output=True, text=True).stdout
    if divide:
        return dict(line.split(": ") for line in out.splitlines()
                    if ": " in line and not line.startswith(("nodes", "time", "nps")))
    return int(next(line.split()[1] for line in out.splitlines() if line.startswith("nodes ")))


class Reference:
    def __init__(self, path):
        self.proc = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True, bufsize=1)
        self.send("uci")
        self.wait_for("uciok")
        self.send("setoption name UCI_Chess960 value true")

    def send(self, line):
        self.proc.stdin.write(line + "\n")

    def wait_for(self, prefix):
        lines = []
        for line in self.proc.stdout:
            line = line.strip()
            if line.startswith(prefix):
                return line, lines
            lines.append(line)
        raise RuntimeError("the reference engine stopped")

    def divide(self, fen, depth):
        self.send(f"position fen {fen}")
        self.send(f"go perft {depth}")
        line, before = self.wait_for("Nodes searched:")
        moves = dict(m.split(": ") for m in before if ": " in m and not m.startswith("info"))
        return int(line.split()[-1]), moves

    def close(self):
        self.send("quit")
        self.proc.wait()


_reference = None


def count_position(task):
    global _reference
    n, args = task
    fen = start_fen(n)
    counts = [corvane_count(args.perft, fen, d) for d in range(1, args.depth + 1)]
    problems = []
    if args.reference:
        if _reference is None:
            _reference = Reference(args.reference)
        for d, ours in enumerate(counts, 1):
            theirs, their_moves = _reference.divide(fen, d)
            if theirs != ours:
                our_moves = corvane_count(args.perft, fen, d, divide=True)
                differ = sorted(m for m in set(our_moves) | set(their_moves)
                                if our_moves.get(m) != their_moves.get(m))
                problems.append(f"{n} {fen} depth {d}: corvane {ours}, reference {theirs}; "
                                f"moves that differ: " +
                                ", ".join(f"{m} {our_moves.get(m)}/{their_moves.get(m)}"
                                          for m in differ))
    line = fen + "".join(f" ;D{d} {c}" for d, c in enumerate(counts, 1))
    return n, line, problems


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--perft", default=os.path.join(here, "..", "build", "corvane-perft"))
    parser.add_argument("--depth", type=int, default=5)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--reference", help="a UCI engine with UCI_Chess960 to check against")
    parser.add_argument("-o", "--output",
                        default=os.path.join(here, "..", "tests", "perft", "chess960-starts.epd"))
    args = parser.parse_args()

    # The numbering's two fixed points: the first start, and standard chess.
    assert back_rank(0) == "BBQNNRKR", back_rank(0)
    assert back_rank(518) == "RNBQKBNR", back_rank(518)
    assert len({back_rank(n) for n in range(960)}) == 960

    lines = [None] * 960
    failed = []
    with multiprocessing.Pool(args.jobs) as pool:
        for n, line, problems in pool.imap_unordered(count_position,
                                                     [(n, args) for n in range(960)]):
            lines[n] = line
            failed += problems
            for p in problems:
                print(p, file=sys.stderr)
    if failed:
        print(f"{len(failed)} counts differ from the reference; nothing written", file=sys.stderr)
        return 1
    with open(args.output, "w") as out:
        out.write("\n".join(lines) + "\n")
    checked = f", all {960 * args.depth} checked against the reference" if args.reference else ""
    print(f"wrote {args.output}: 960 starts to depth {args.depth}{checked}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
