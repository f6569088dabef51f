"""Tests of check_counters.py with a stand-in for kindsat (so no binary is needed)."""

import contextlib
import io
import os
import stat
import sys
import tempfile
import textwrap
import unittest
from unittest import mock

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_counters  # noqa: E402
import problems  # noqa: E402

# Prints kindsat's report; the inspects and the CPU time come from the environment.
FAKE_KINDSAT = textwrap.dedent(
    """\
    #!/usr/bin/env python3
    import os
    print("starts                : 1")
    print("conflicts             : 2   (20 /sec)")
    print("decisions             : 3   (30 /sec)")
    print("propagations          : 4   (40 /sec)")
    print("inspects              : %s   (50 /sec)" % os.environ["FAKE_INSPECTS"])
    print("CPU time              : %s s" % os.environ["FAKE_CPU"])
    print("MODEL:")
    print("1, -1, ")
    print("SATISFIABLE")
    """
)


class CheckCountersTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.kindsat = os.path.join(self.dir.name, "kindsat")
        with open(self.kindsat, "w") as f:
            f.write(FAKE_KINDSAT)
        os.chmod(self.kindsat, os.stat(self.kindsat).st_mode | stat.S_IEXEC)
        self.record = os.path.join(self.dir.name, "record.json")
        # One tiny generated problem and no corpus problem.
        self.patches = [
            mock.patch.object(check_counters, "CORPUS_PROBLEMS", []),
            mock.patch.object(check_counters, "GENERATED", {"tiny": (problems.hole(1), 1)}),
        ]
        for p in self.patches:
            p.start()

    def tearDown(self):
        for p in self.patches:
            p.stop()
        self.dir.cleanup()

    def main(self, mode, inspects, cpu):
        argv = ["check_counters.py", mode, "--kindsat", self.kindsat, "--record", self.record]
        env = {"FAKE_INSPECTS": str(inspects), "FAKE_CPU": str(cpu)}
        out = io.StringIO()
        with mock.patch.object(sys, "argv", argv), mock.patch.dict(os.environ, env), contextlib.redirect_stdout(out):
            code = check_counters.main()
        return code, out.getvalue()

    def test_a_changed_counter_fails_and_the_clock_does_not(self):
        self.assertEqual(self.main("record", 5, 0.5)[0], 0)
        self.assertEqual(self.main("check", 5, 0.25), (0, "1 of 1 problems as recorded\n"))
        code, out = self.main("check", 6, 0.5)
        self.assertEqual(code, 1)
        self.assertIn("DIFFERS tiny: inspects", out)

    def test_run_reads_counters_model_and_verdict(self):
        with mock.patch.dict(os.environ, {"FAKE_INSPECTS": "7", "FAKE_CPU": "0.125"}):
            entry, cpu = check_counters.run(self.kindsat, os.devnull)
        self.assertEqual(cpu, 0.125)
        self.assertEqual(
            entry,
            {"starts": 1, "conflicts": 2, "decisions": 3, "propagations": 4, "inspects": 7,
             "model": "1, -1, ", "verdict": "SATISFIABLE"},
        )


if __name__ == "__main__":
    unittest.main()
