#!/usr/bin/env python3
"""The SPSA driver (tools/spsa/spsa.py): its update converges on a noisy toy
function, a resumed run goes on as an uninterrupted one would, and parameter
lines round-trip through the driver and, with CORVANE_TUNE_PROGRAM set to a
tuning build, through the program's options."""

import contextlib
import io
import math
import os
import random
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tools", "spsa"))
import spsa  # noqa: E402

LINES = """\
Alpha, int, 40, 0, 100, 5, 0.02
Beta, int, 250, 100, 400, 15, 0.02
Gamma, int, 3, 1, 8, 1, 0.02
"""


def toy_player(optimum, seed):
    """Games between two points of a quadratic: the nearer the optimum, the
    likelier the win (logistic in the difference), drawn by a seeded generator."""
    rng = random.Random(seed)
    scale = {"Alpha": 20.0, "Beta": 60.0, "Gamma": 2.0}

    def strength(names, values):
        return -sum(((v - optimum[n]) / scale[n]) ** 2 for n, v in zip(names, values))

    def factory(_args, names):
        def play(plus, minus):
            p = 1 / (1 + math.exp(-(strength(names, plus) - strength(names, minus))))
            wins = sum(rng.random() < p for _ in range(2))
            return wins, 0, 2 - wins
        return play
    return factory


def run_args(directory, state, *extra):
    params = os.path.join(directory, "start.params")
    with open(params, "w") as f:
        f.write(LINES)
    return spsa.arguments(["run", "--program", "unused", "--params", params,
                           "--state", os.path.join(directory, state), *extra])


class Update(unittest.TestCase):
    def test_noisy_quadratic_reaches_its_optimum(self):
        optimum = {"Alpha": 70, "Beta": 180, "Gamma": 6}
        with tempfile.TemporaryDirectory() as d:
            args = run_args(d, "toy.json", "--iterations", "600", "--seed", "5")
            sys.stdout = open(os.devnull, "w")
            try:
                spsa.run_command(args, toy_player(optimum, 11))
            finally:
                sys.stdout.close()
                sys.stdout = sys.__stdout__
            final = spsa.state_parameters(spsa.load_state(args.state))
        for p, start in zip(final, spsa.read_parameters(LINES)):
            # Most of the way from the start to the optimum.
            self.assertLess(abs(p.value - optimum[p.name]),
                            0.2 * abs(start.value - optimum[p.name]), p)

    def test_steps_shrink_and_values_stay_in_range(self):
        schedule = spsa.Schedule(100)
        p = spsa.read_parameters(LINES)[2]
        c1, r1 = schedule.steps(p, 1)
        c100, r100 = schedule.steps(p, 100)
        self.assertGreater(c1, c100)
        self.assertAlmostEqual(c100, p.c_end)  # the step ends at c_end
        self.assertAlmostEqual(r100, p.r_end)  # and the learning rate at r_end
        params = spsa.read_parameters(LINES)
        for k in range(1, 50):  # results far beyond any game pair's, to reach the ends
            spsa.update(params, schedule, k, [1, -1, 1], 500)
        for p in params:
            self.assertTrue(p.min <= p.value <= p.max, p)
        self.assertEqual([p.value for p in params], [100, 100, 8])


class Resume(unittest.TestCase):
    def test_a_stopped_run_goes_on_as_an_uninterrupted_one(self):
        optimum = {"Alpha": 70, "Beta": 180, "Gamma": 6}
        quiet = open(os.devnull, "w")
        with tempfile.TemporaryDirectory() as d:
            sys.stdout = quiet
            try:
                whole = run_args(d, "whole.json", "--iterations", "40")
                spsa.run_command(whole, toy_player(optimum, 3))
                parts = run_args(d, "parts.json", "--iterations", "40", "--stop-after", "17")
                player = toy_player(optimum, 3)  # one generator across both calls
                spsa.run_command(parts, player)
                stopped = spsa.load_state(parts.state)
                self.assertEqual(stopped["iteration"], 17)
                spsa.run_command(run_args(d, "parts.json", "--iterations", "40"), player)
            finally:
                sys.stdout = sys.__stdout__
                quiet.close()
            a, b = spsa.load_state(whole.state), spsa.load_state(parts.state)
            self.assertEqual(b["iteration"], 40)
            self.assertEqual(a["params"], b["params"])
            self.assertEqual(a["games"], b["games"])
            with open(os.path.join(d, "whole.values")) as fa, \
                    open(os.path.join(d, "parts.values")) as fb:
                self.assertEqual(fa.read(), fb.read())

    def test_the_same_iteration_draws_the_same_signs(self):
        self.assertEqual(spsa.signs(1, 18, 40), spsa.signs(1, 18, 40))
        self.assertNotEqual(spsa.signs(1, 18, 40), spsa.signs(1, 19, 40))


class Lines(unittest.TestCase):
    def test_lines_round_trip(self):
        params = spsa.read_parameters(LINES)
        self.assertEqual(spsa.format_parameters(params), LINES)
        self.assertEqual(spsa.read_parameters(spsa.format_parameters(params)), params)

    def test_bad_lines_are_refused_with_their_number(self):
        cases = [
            "Alpha, int, 40, 0, 100, 5",            # a field short
            "Alpha, float, 40, 0, 100, 5, 0.002",   # not int
            "Alpha, int, forty, 0, 100, 5, 0.002",  # not a number
            "Alpha, int, 400, 0, 100, 5, 0.002",    # outside its range
            "Alpha, int, 40, 0, 100, 0, 0.002",     # no step
            "",                                     # nothing at all
        ]
        for line in cases:
            with self.assertRaises(ValueError, msg=line) as caught:
                spsa.read_parameters("# a comment\n" + line)
            if line:
                self.assertIn("line 2", str(caught.exception))

    def test_tally_counts_the_plus_side(self):
        jsonl = "\n".join([
            '{"white": "plus", "black": "minus", "result": "1-0"}',
            '{"white": "minus", "black": "plus", "result": "1-0"}',
            '{"white": "minus", "black": "plus", "result": "0-1"}',
            '{"white": "plus", "black": "minus", "result": "1/2-1/2"}',
            '{"white": "plus", "black": "minus", "result": "*"}',
            '{"white": "minus", "black": "plus", "result": "1-0", "fault": [1, "time"],'
            ' "reason": "black loses on time"}'])
        with contextlib.redirect_stderr(io.StringIO()) as errors:
            self.assertEqual(spsa.tally(jsonl), (2, 1, 2))
        self.assertIn("minus - plus: 1-0 black loses on time", errors.getvalue())


@unittest.skipUnless(os.environ.get("CORVANE_TUNE_PROGRAM"),
                     "CORVANE_TUNE_PROGRAM names no tuning build")
class ProgramOptions(unittest.TestCase):
    program = os.environ.get("CORVANE_TUNE_PROGRAM", "")

    def test_lines_round_trip_through_the_options(self):
        printed = spsa.program_lines(self.program)
        params = spsa.read_parameters(printed)
        self.assertEqual(spsa.format_parameters(params), printed)
        handshake = subprocess.run([self.program], input="uci\nquit\n", capture_output=True,
                                   text=True, timeout=60).stdout
        for p in params:
            self.assertIn("option name %s type spin default %d min %d max %d"
                          % (p.name, p.value, p.min, p.max), handshake)
        # Every value moved to an end of its range, then read back.
        for p in params:
            p.value = p.min if p.value != p.min else p.max
        commands = ["setoption name %s value %d" % (p.name, p.value) for p in params]
        self.assertEqual(spsa.program_lines(self.program, commands),
                         spsa.format_parameters(params))

    def test_a_value_outside_its_range_is_refused_and_kept(self):
        p = spsa.read_parameters(spsa.program_lines(self.program))[0]
        out = subprocess.run([self.program], capture_output=True, text=True, timeout=60,
                             input="uci\nsetoption name %s value %d\nspsa\nquit\n"
                             % (p.name, p.max + 1)).stdout
        self.assertIn("info string %s takes a number from %d to %d" % (p.name, p.min, p.max),
                      out)
        self.assertIn(spsa.format_parameters([p]), out)


if __name__ == "__main__":
    unittest.main()
