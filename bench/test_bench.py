"""Tests of the benchmark tooling: python3 -m unittest discover -s bench

The encodings are checked against kindsat-check by exhaustive search, the
generators by solving small instances, and the runner end to end with a
stand-in for kindsat (a small script below), so none of this needs the real
solver or the peers. kindsat-check is the one of the build folder (or the
path in KINDSAT_CHECK); the tests that need it skip without it.
"""

import concurrent.futures
import contextlib
import csv
import io
import itertools
import os
import random
import subprocess
import sys
import tempfile
import textwrap
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import problems  # noqa: E402
import runner  # noqa: E402
from problems import CnfWriter, NativeWriter  # noqa: E402

CHECKER = os.environ.get("KINDSAT_CHECK") or runner.kindsat_tool(runner.KINDSAT, "kindsat-check")
needs_checker = unittest.skipUnless(CHECKER and os.access(CHECKER, os.X_OK), "kindsat-check is not built")


def solve(clauses):
    """A tiny DPLL: a model as {var: bool} or None."""

    def go(clauses, assign):
        while True:
            unit = None
            rest = []
            for c in clauses:
                if any(assign.get(abs(l)) == (l > 0) for l in c):
                    continue
                free = [l for l in c if abs(l) not in assign]
                if not free:
                    return None
                if len(free) == 1:
                    unit = free[0]
                rest.append(free)
            if unit is None:
                break
            assign = {**assign, abs(unit): unit > 0}
            clauses = rest
        if not rest:
            return assign
        v = abs(rest[0][0])
        for b in (True, False):
            m = go(rest, {**assign, v: b})
            if m is not None:
                return m
        return None

    return go([list(c) for c in clauses], {})


def slurp(path, mode="rb"):
    with open(path, mode) as f:
        return f.read()


def write(tmp, name, w):
    path = os.path.join(tmp, name)
    w.save(path)
    return path


def clauses_of(w):
    """The clauses a CnfWriter wrote: every line but the comments is one."""
    return [[int(t) for t in line.split()[:-1]] for line in w.lines if not line.startswith("c ")]


def holds(path, model):
    """Whether kindsat-check finds that model (a +1/-1 per variable) satisfies the problem."""
    with tempfile.NamedTemporaryFile("w", suffix=".txt") as report:
        report.write("MODEL:\n%s\nSATISFIABLE\n" % "".join("%d, " % b for b in model))
        report.flush()
        code = subprocess.run([CHECKER, path, report.name], capture_output=True).returncode
    assert code in (0, 1), "kindsat-check exit %d on %s" % (code, path)
    return code == 0


@needs_checker
class EncodingTest(unittest.TestCase):
    """For every assignment of the problem variables, the kind line holds
    exactly when its CNF encoding has a model extending the assignment."""

    CASES = [
        ("atmost", (1, [1, 2, 3])),
        ("atmost", (1, [1, -2, 3, 4, -5, 6, 7, 8, 9, 10, 11])),  # past the pairwise limit
        ("atmost", (2, [1, 2, -3, 4, 5])),
        ("atmost", (3, [-1, 2, 3, -4, 5, 6])),
        ("atmost", (4, [1, 2, 3, 4])),  # bound no lower than the length: always true
        ("xor", ([1],)),
        ("xor", ([1, -2],)),
        ("xor", ([1, 2, 3],)),
        ("xor", ([-1, 2, 3, 4],)),
        ("xor", ([1, 2, -3, 4, 5, 6, -7],)),
        ("matrix", ([1, 2, 3, 4], problems.one_hot_rows(4))),
        ("matrix", ([1, -2, 3], [[3, 2, 1], [1, 3, 3], [2, 2, 3]])),
        ("matrix", ([-1, 2], [[3, 1]])),
    ]

    def test_cases(self):
        with tempfile.TemporaryDirectory() as tmp:
            for kind, args in self.CASES:
                n = max(abs(l) for l in (args[1] if kind == "atmost" else args[0]))
                nat, cnf = NativeWriter(n), CnfWriter(n)
                getattr(nat, kind)(*args)
                getattr(cnf, kind)(*args)
                npath, clauses = write(tmp, "n.cnf", nat), clauses_of(cnf)
                assignments = list(itertools.product((1, -1), repeat=n))
                with concurrent.futures.ThreadPoolExecutor(4) as pool:
                    truths = list(pool.map(lambda bits: holds(npath, bits), assignments))
                with self.subTest(kind=kind, args=args):
                    for bits, truth in zip(assignments, truths):
                        units = [[b * (i + 1)] for i, b in enumerate(bits)]
                        self.assertEqual(solve(clauses + units) is not None, truth, bits)


class GeneratorTest(unittest.TestCase):
    # Small members of each family, with the verdict they must have.
    SMALL = [
        ("hole", problems.hole(3), "UNSAT"),
        ("xorchain-eq", problems.xorchain(5, True), "SAT"),
        ("xorchain-ne", problems.xorchain(5, False), "UNSAT"),
        ("queens", problems.queens(5), "SAT"),
        ("queens3", problems.queens(3), "UNSAT"),
        ("latin-planted", problems.latin(4, 0.5, True), "SAT"),
        ("latin-random", problems.latin(4, 0.5, False), None),
        ("cover", problems.cover(8, 12, 3, 1), None),
        ("random3", problems.random3(12), None),
        ("tables", problems.tables(8, 3, 10), None),
        ("parity-clauses", problems.parity(10, 5, 3, clauses=10), None),
        ("colouring", problems.colouring(8), None),
        ("chain", problems.chain(50), "SAT"),
        ("planted", problems.planted(60, 200), "SAT"),
    ]

    @needs_checker
    def test_variants_agree_with_verdict(self):
        # The CNF variant gets the expected verdict, and its model, cut to
        # the problem's variables, satisfies the kind-line variant.
        with tempfile.TemporaryDirectory() as tmp:
            for name, (nvars, build), verdict in self.SMALL:
                nat, cnf = NativeWriter(nvars), CnfWriter(nvars)
                build(nat, random.Random(name))
                build(cnf, random.Random(name))
                npath = write(tmp, "n.cnf", nat)
                model = solve(clauses_of(cnf))
                with self.subTest(name=name):
                    if verdict:
                        self.assertEqual("SAT" if model else "UNSAT", verdict)
                    if model:
                        bits = [1 if model.get(v, False) else -1 for v in range(1, nvars + 1)]
                        self.assertTrue(holds(npath, bits))

    def test_parity_verdict_matches_search(self):
        with tempfile.TemporaryDirectory() as tmp:
            seen = set()
            for seed in range(12):
                nvars, build, verdict = problems.parity(10, 10, 3)
                w = CnfWriter(nvars)
                build(w, random.Random(seed))
                expected = verdict(random.Random(seed))
                seen.add(expected)
                got = "SAT" if solve(clauses_of(w)) else "UNSAT"
                self.assertEqual(got, expected, seed)
            self.assertEqual(seen, {"SAT", "UNSAT"})

    def test_planted_needs_propagation_only(self):
        nvars, build = problems.planted(300, 1000)
        w = CnfWriter(nvars)
        build(w, random.Random(3))
        clauses = clauses_of(w)
        self.assertEqual(len(clauses), 1000)
        assign = {}
        changed = True
        while changed:
            changed = False
            for c in clauses:
                if any(assign.get(abs(l)) == (l > 0) for l in c):
                    continue
                free = [l for l in c if abs(l) not in assign]
                self.assertTrue(free, "conflict under propagation")
                if len(free) == 1:
                    assign[abs(free[0])] = free[0] > 0
                    changed = True
        self.assertEqual(len(assign), nvars)

    def test_files_are_deterministic_per_seed(self):
        probs = lambda: [p for p in problems.families()["latin"][:1] + problems.families()["cover"][:1]]
        with tempfile.TemporaryDirectory() as tmp:
            a = problems.generate(probs(), os.path.join(tmp, "a"), seed=1)
            b = problems.generate(probs(), os.path.join(tmp, "b"), seed=1)
            c = problems.generate(probs(), os.path.join(tmp, "c"), seed=2)
            for pa, pb, pc in zip(a, b, c):
                for v in pa.paths:
                    data = slurp(pa.paths[v])
                    self.assertEqual(data, slurp(pb.paths[v]))
                    self.assertNotEqual(data, slurp(pc.paths[v]))


class MeasureTest(unittest.TestCase):
    def test_timeout_kills_the_solver_too(self):
        with tempfile.TemporaryDirectory() as tmp:
            pidfile = os.path.join(tmp, "pid")
            start = time.time()
            code, wall, cpu, kb = runner.measure(["sh", "-c", "echo $$ > %s; exec sleep 30" % pidfile], 0.5,
                                                 os.path.join(tmp, "out"))
            self.assertIsNone(code)
            self.assertLess(time.time() - start, 5)
            pid = int(slurp(pidfile))
            time.sleep(0.1)
            # Gone, or a zombie waiting for whoever inherited it.
            try:
                state = slurp("/proc/%d/stat" % pid, "r").rsplit(")", 1)[1].split()[0]
            except FileNotFoundError:
                state = "gone"
            self.assertIn(state, ("gone", "Z"))

    def test_memory_and_cpu_are_the_solvers_own(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "out")
            _, _, idle, small = runner.measure(["sleep", "0.3"], 10, out)
            code, _, busy, big = runner.measure([sys.executable, "-c", "import time\nwhile time.process_time() < 0.3: pass\n"
                                                 "b = bytearray(300 << 20); b[::4096] = b'x' * len(b[::4096])"], 10, out)
            self.assertEqual(code, 0)
            self.assertLess(small, 20 * 1024)  # not this interpreter's size
            self.assertGreater(big, 300 * 1024)
            self.assertLess(idle, 0.1)
            self.assertGreater(busy, 0.3)


# A stand-in for kindsat with its report layout: solves by the DPLL above
# (kind lines are not needed by the fixtures), and can be told to change a
# counter or to lie about the verdict.
FAKE = textwrap.dedent(
    """\
    import os, sys
    sys.path.insert(0, %r)
    from test_bench import solve
    # The fixtures are plain clauses, one a line.
    with open(sys.argv[1]) as f:
        clauses = [[int(t) for t in l.split()[:-1]] for l in f if l[0] not in "cp"]
    if any(not c for c in clauses):
        print("Trivial problem"); print("UNSATISFIABLE"); sys.exit(20)
    n = max([abs(l) for c in clauses for l in c] + [0])
    m = solve(clauses)
    if os.environ.get("FAKE_LIE"):
        m = None if m else {}
    print("starts                : 1")
    print("conflicts             : %%s   (0 /sec)" %% os.environ.get("FAKE_CONFLICTS", "7"))
    for name in ("decisions", "propagations", "inspects"):
        print("%%-22s: 3   (inf /sec)" %% name)
    print("CPU time              : 0.001 s")
    print("MODEL:")
    print("".join("%%d, " %% (1 if m.get(v, False) else -1) for v in range(1, n + 1)) if m is not None else "")
    print("SATISFIABLE" if m is not None else "UNSATISFIABLE")
    print()
    """
) % HERE


@needs_checker
class RunnerTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        d = self.tmp.name
        self.fake = os.path.join(d, "kindsat")
        with open(self.fake, "w") as f:
            f.write("#!%s\n%s" % (sys.executable, FAKE))
        os.chmod(self.fake, 0o755)
        # The runner checks the stand-in's models with the real checker beside it.
        os.symlink(os.path.abspath(CHECKER), os.path.join(d, "kindsat-check"))
        corpus = os.path.join(d, "corpus")
        os.makedirs(os.path.join(corpus, "tiny"))
        files = {"tiny/sat.cnf": ("p cnf 3 2\n1 -2 0\n2 3 0\n", "SAT"),
                 "tiny/unsat.cnf": ("p cnf 1 2\n1 0\n-1 0\n", "UNSAT"),
                 "tiny/empty-clause.cnf": ("p cnf 1 1\n0\n", "UNSAT")}
        with open(os.path.join(corpus, "manifest.tsv"), "w") as m:
            m.write("path\tvariables\tclauses\tverdict\n")
            for path, (text, verdict) in files.items():
                with open(os.path.join(corpus, path), "w") as f:
                    f.write(text)
                m.write("%s\t0\t0\t%s\n" % (path, verdict))
        self.base = [sys.executable, os.path.join(HERE, "families.py"), "--families", "none", "--corpus", "tiny",
                     "--corpus-dir", corpus, "--kindsat", self.fake, "--no-plot", "--out", os.path.join(d, "res")]

    def tearDown(self):
        self.tmp.cleanup()

    def runner(self, *extra, **env):
        p = subprocess.run(self.base + list(extra), capture_output=True, text=True, env=dict(os.environ, **env))
        return p.returncode, p.stdout + p.stderr

    def test_record_then_check(self):
        rec = os.path.join(self.tmp.name, "rec.json")
        code, out = self.runner("--record", rec)
        self.assertEqual(code, 0, out)
        self.assertIn("recorded 3 of 3", out)
        code, out = self.runner("--check", rec)
        self.assertEqual(code, 0, out)
        self.assertIn("3 of 3 problems as recorded", out)
        code, out = self.runner("--check", rec, FAKE_CONFLICTS="8")
        self.assertEqual(code, 1, out)
        self.assertIn("CHECK FAILED", out)
        self.assertIn("conflicts 7 -> 8", out)

    def test_wrong_verdict_is_loud(self):
        code, out = self.runner("--solvers", "kindsat", FAKE_LIE="1")
        self.assertEqual(code, 1, out)
        self.assertIn("expected SAT, got kindsat=UNSAT", out)
        self.assertIn("expected UNSAT, got kindsat=SAT", out)
        self.assertIn("kindsat model fails kindsat-check: constraint 1 is broken: 1 0", out)

    def test_csv_has_every_run(self):
        code, out = self.runner("--solvers", "kindsat")
        self.assertEqual(code, 0, out)
        with open(os.path.join(self.tmp.name, "res.csv")) as f:
            rows = list(csv.DictReader(f))
        self.assertEqual(sorted((r["problem"], r["verdict"]) for r in rows),
                         [("empty-clause.cnf", "UNSAT"), ("sat.cnf", "SAT"), ("unsat.cnf", "UNSAT")])


class SetStudyTest(unittest.TestCase):
    def test_wrong_and_disagreeing_verdicts(self):
        # Stand-in peers that print the verdict they are told: a is right on the known problem,
        # and a and b disagree on one problem without a known verdict but not on the other.
        says = {("a", "known"): "UNSATISFIABLE", ("b", "known"): "SATISFIABLE", ("a", "open"): "SATISFIABLE",
                ("b", "open"): "UNSATISFIABLE", ("a", "agreed"): "SATISFIABLE", ("b", "agreed"): "SATISFIABLE"}
        made = [problems.Problem("f", "known", expected="UNSAT"), problems.Problem("f", "open"),
                problems.Problem("f", "agreed")]
        command = lambda s, p: ([sys.executable, "-c", "print('s %s')" % says[s, p.name]], None, False)
        with contextlib.redirect_stdout(io.StringIO()):
            rows = runner.run_set([(s, p) for p in made for s in "ab"], command, 10, None, 2, "%s %s %s %s %s")
        self.assertEqual([r["status"] for r in rows], ["ok", "wrong", "wrong", "wrong", "ok", "ok"])


class RatioTest(unittest.TestCase):
    # Without peers (kindsat alone, as for a before/after run) there is no ratio to give.
    def test_ratio_to_the_better_peer(self):
        row = lambda solver, t: {"solver": solver, "family": "f", "problem": "p", "status": "ok", "wall_s": t}
        self.assertIsNone(runner.better_peer_ratio([row("modern", "0.1")], 60))
        rows = [row("modern", "0.1"), row("kissat", "2.0"), row("cadical", "1.0")]
        self.assertAlmostEqual(runner.better_peer_ratio(rows, 60), 0.1)


REPORT = ("starts                : 1\nconflicts             : 0   (0 /sec)\n"
          "decisions             : 1   (inf /sec)\npropagations          : 2   (inf /sec)\n"
          "inspects              : 1   (inf /sec)\nCPU time              : 0.001 s\n"
          "MODEL:\n-1, 1, \nSATISFIABLE\n\n")


class SolveTest(unittest.TestCase):
    """How a run's output and exit status read: (is kindsat, stdout, stderr, exit) -> (status,
    verdict, note)."""

    CASES = [
        (True, REPORT, "", 0, ("ok", "SAT", "")),
        (True, "Trivial problem\nUNSATISFIABLE\n", "", 20, ("ok", "UNSAT", "")),
        (True, "", "PARSE ERROR! Unexpected char: q\n", 1, ("error", None, "PARSE ERROR! Unexpected char: q")),
        (True, "starts                : 1\nMODEL:\n", "", 0, ("error", None, "no verdict line")),
        (True, "SATISFIABLE\n", "", 20, ("error", "SAT", "exit 20")),
        (False, "c banner\ns UNSATISFIABLE\n", "", 20, ("ok", "UNSAT", "")),
        (False, "", "wrong header\n", 1, ("error", None, "wrong header")),
    ]

    def test_cases(self):
        for kindsat, out, err, code, want in self.CASES:
            cmd = [sys.executable, "-c", "import sys; sys.stdout.write(%r); sys.stderr.write(%r); sys.exit(%d)" % (out, err, code)]
            r = runner.solve(cmd, 10, kindsat)
            with self.subTest(out=out, err=err, code=code):
                self.assertEqual((r.status, r.verdict, r.note), want)

    def test_behaviour(self):
        entry, cpu = runner.behaviour(REPORT)
        self.assertEqual(cpu, 0.001)
        self.assertEqual(entry, {"starts": 1, "conflicts": 0, "decisions": 1, "propagations": 2, "inspects": 1,
                                 "model": "-1, 1, ", "verdict": "SATISFIABLE"})
        long = runner.behaviour("MODEL:\n%s\nSATISFIABLE\n" % ("1, " * 2000))[0]["model"]
        self.assertTrue(long.startswith("sha256 "), long)


if __name__ == "__main__":
    unittest.main()
