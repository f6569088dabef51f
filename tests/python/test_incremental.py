"""Incremental use: assumptions and cores, adds between solves, interrupts from a thread and by
Ctrl-C, budgets, errors as exceptions, proofs, and reading problem files."""
import gzip
import os
import shutil
import subprocess
import sys
import threading
import time

import pytest

from conftest import interrupted_run, pigeon_holes, program

# The classic search takes minutes on these (the modern one counts them out at once).
HARD = pigeon_holes(10)


def hard():
    return kindsat.Solver("classic", bootstrap_with=HARD)

import kindsat


def test_assumptions_cores_and_adds_between_solves():
    with kindsat.Solver(bootstrap_with=[[-1, 2], [-2, 3], [-4, -3]]) as s:
        assert s.solve(assumptions=[1, 4, 5]) is False
        core = s.get_core()
        assert set(core) <= {1, 4} and core
        assert s.solve(assumptions=core) is False
        assert s.solve(assumptions=[1]) is True
        assert s.get_core() is None
        model = s.get_model()
        assert model[:4] == [1, 2, 3, -4] and len(model) == s.nof_vars() == 5
        s.add_clause([4])
        assert s.get_model() is None  # the model was of the constraints before the change
        assert s.solve() is True and s.get_model()[:4] == [-1, -2, -3, 4]
        assert s.solve([1]) is False and s.get_core() == [1]
        s.add_atmost([1, 2, 3, 4], 0)
        assert s.solve() is False and s.get_core() == []


@pytest.mark.parametrize("search", ["modern", "classic"])
def test_phases_steer_the_decisions(search):
    for sign in (1, -1):
        with kindsat.Solver(search) as s:
            s.set_option("eliminate", False)
            s.append_formula([[1, 2, 3, 4], [-1, -2, -3, -4]])
            s.set_phases([sign * x for x in range(1, 5)])
            assert s.solve() is True
            assert s.get_model() == [sign, sign * 2, sign * 3, -sign * 4]


def test_statistics_accumulate_over_solves():
    with kindsat.Solver("classic", bootstrap_with=pigeon_holes(5)) as s:
        assert s.solve() is False
        first = s.accum_stats()
        assert first["conflicts"] > 0 and first["starts"] >= 1
        s.solve()
        assert s.accum_stats()["starts"] >= first["starts"]
        assert set(first) >= {"conflicts", "decisions", "propagations", "restarts"}


def test_conflict_budget_holds_for_every_solve_limited_until_cleared():
    with hard() as s:
        s.conf_budget(50)
        for _ in range(2):
            before = s.accum_stats()["conflicts"]
            assert s.solve_limited() is None
            assert s.accum_stats()["conflicts"] - before == 50
        with kindsat.Solver(bootstrap_with=pigeon_holes(4)) as small:
            small.conf_budget(100000)
            assert small.solve_limited() is False
        s.conf_budget(-1)
        s.time_budget(0.3)
        start = time.monotonic()
        assert s.solve_limited() is None
        assert 0.25 < time.monotonic() - start < 5


def test_interrupt_from_another_thread_stops_until_cleared():
    with hard() as s:
        timer = threading.Timer(0.3, s.interrupt)
        timer.start()
        start = time.monotonic()
        assert s.solve_limited(expect_interrupt=True) is None
        assert time.monotonic() - start < 10
        timer.join()
        assert s.solve_limited() is None  # still interrupted
        s.clear_interrupt()
        s.conf_budget(10)
        before = s.accum_stats()["conflicts"]
        assert s.solve_limited() is None
        assert s.accum_stats()["conflicts"] - before == 10


def test_a_solve_in_a_thread_leaves_the_interpreter_free_and_refuses_other_calls():
    with hard() as s:
        result = []
        worker = threading.Thread(target=lambda: result.append(s.solve_limited()))
        worker.start()
        time.sleep(0.2)
        assert worker.is_alive()  # the main thread runs while the worker solves
        with pytest.raises(RuntimeError, match="solving in another thread"):
            s.add_clause([1])
        s.interrupt()
        worker.join(10)
        assert result == [None]


CTRL_C = """
import sys, time, kindsat
sys.path.insert(0, sys.argv[1])
from conftest import pigeon_holes
s = kindsat.Solver("classic", bootstrap_with=pigeon_holes(10))
print("solving", flush=True)
try:
    s.solve()
except KeyboardInterrupt:
    s.conf_budget(5)
    print("interrupted", s.solve_limited(), flush=True)
"""


def test_ctrl_c_raises_keyboard_interrupt_after_the_engine_stops():
    assert interrupted_run(CTRL_C, 0.3) == ("interrupted None\n", 0)


@pytest.mark.parametrize("call,error,message", [
    (lambda s: s.add_clause([1, 0]), ValueError, "The number 0 is not allowed here"),
    (lambda s: s.add_clause([2**30 + 1]), ValueError, "Number out of range"),
    (lambda s: s.add_clause([-2**70]), ValueError, "Number out of range"),
    (lambda s: s.add_clause([1.5]), TypeError, "integer"),
    (lambda s: s.add_clause(5), TypeError, "(?i)iterable"),
    (lambda s: s.add_atmost([1, 0], 1), ValueError, "The number 0 is not allowed here"),
    (lambda s: s.add_xor([3, 0]), ValueError, "The number 0"),
    (lambda s: s.solve([0]), ValueError, "The number 0"),
    (lambda s: s.set_phases([0]), ValueError, "The number 0"),
    (lambda s: s.add_matrix([1, 2], [[True]]), ValueError, "one entry per column"),
    (lambda s: s.add_matrix([1], [[3]]), TypeError, "True, False or None"),
    (lambda s: s.add_matrix([1, 2], [[True, 7]]), TypeError, "True, False or None"),
    (lambda s: s.set_option("no-such-setting", 1), ValueError, "no-such-setting"),
    (lambda s: s.set_option("var-decay", 5), ValueError, "outside the setting's range"),
    (lambda s: kindsat.Solver().write_proof("/nonexistent/dir/proof"), OSError, "cannot be opened"),
    (lambda s: (s.add_clause([1]), s.write_proof(os.devnull)), ValueError, "before the first"),
    (lambda s: kindsat.Solver("g3"), ValueError, "unknown search 'g3'"),
    (lambda s: (s.delete(), s.solve()), RuntimeError, "deleted"),
])
def test_errors_are_exceptions_and_change_nothing(call, error, message):
    with kindsat.Solver(bootstrap_with=[[1, 2]]) as s:
        with pytest.raises(error, match=message):
            call(s)
        if message != "deleted":
            assert s.solve() is True and s.nof_clauses() in (1, 2)


def test_the_proof_of_an_unsatisfiable_answer_checks(tmp_path):
    drat_trim = shutil.which("drat-trim") or os.environ.get("KINDSAT_DRAT_TRIM")
    if not drat_trim:
        pytest.skip("needs drat-trim on PATH or named by KINDSAT_DRAT_TRIM")
    problem = tmp_path / "p.cnf"
    problem.write_text("".join(" ".join(map(str, c)) + " 0\n" for c in pigeon_holes(5)) +
                       "xatmost 1 1 2 3 0\nxxor 1 4 -7 0\n")
    proof = tmp_path / "p.drat"
    s = kindsat.Solver()
    s.write_proof(str(proof))
    s.append_formula(pigeon_holes(5))
    s.add_atmost([1, 2, 3], 1)
    s.add_xor([1, 4, 7], odd=True)
    assert s.solve() is False
    s.delete()
    cnf = tmp_path / "p.plain.cnf"
    with open(cnf, "w") as out:
        subprocess.run([program("KINDSAT_CNF"), str(problem)], stdout=out, check=True)
    run = subprocess.run([drat_trim, str(cnf), str(proof)], capture_output=True, text=True)
    assert "s VERIFIED" in run.stdout, run.stdout


def test_read_takes_plain_compressed_and_standard_input(tmp_path):
    text = "c every kind\np cnf 6 4\n1 -3 0\nxatmost 1 1 2 3 0\nxxor 4 5 0\nxmatrix 2 5 6 3 1 1 3 0\n"
    plain = tmp_path / "p.cnf"
    plain.write_text(text)
    packed = tmp_path / "p.cnf.gz"
    packed.write_bytes(gzip.compress(text.encode()))
    for path in (plain, packed):
        s = kindsat.read(str(path))
        assert (s.nof_vars(), s.nof_clauses()) == (6, 4)
        assert s.solve() is True
    child = subprocess.run([sys.executable, "-c",
                            "import kindsat; s = kindsat.read('-', search='classic'); "
                            "print(s.nof_clauses(), s.solve())"],
                           input=text, capture_output=True, text=True, check=True)
    assert child.stdout == "4 True\n"


@pytest.mark.parametrize("text,error,message", [
    ("1 2 q 0\n", ValueError, r"p\.cnf: Unexpected char: q"),
    ("xatmost 0\n", ValueError, r"p\.cnf: An atmost constraint needs a bound"),
    ("1 99999999999 0\n", ValueError, r"p\.cnf: Number out of range"),
    (None, OSError, r"Could not open file: .*p\.cnf"),
])
def test_read_errors(tmp_path, text, error, message):
    path = tmp_path / "p.cnf"
    if text is not None:
        path.write_text(text)
    with pytest.raises(error, match=message):
        kindsat.read(str(path))


def test_a_problem_unsatisfiable_while_read_reads_and_answers_false(tmp_path):
    path = tmp_path / "p.cnf"
    path.write_text("1 0\n-1 0\nthis is never read\n")
    assert kindsat.read(str(path)).solve() is False


PYSAT_STYLE = """
from kindsat import Solver

with Solver(bootstrap_with=[[-1, 2], [-2, 3]]) as s:
    s.add_clause([1, 4])
    s.append_formula([[-3, -4], [5, 6]])
    if s.supports_atmost():
        s.add_atmost([4, 5, 6], 1)
    assert s.solve(assumptions=[1]) is True
    print(s.get_model())
    assert s.solve(assumptions=[-2, -4]) is False
    print(sorted(s.get_core()))
    s.conf_budget(1000)
    print(s.solve_limited(expect_interrupt=True), s.nof_vars(), s.nof_clauses())
    print(len(list(s.enum_models())), s.accum_stats()["conflicts"] >= 0)
"""


def test_a_pysat_style_script_runs_unchanged():
    child = subprocess.run([sys.executable, "-c", PYSAT_STYLE], capture_output=True, text=True,
                           check=True)
    lines = child.stdout.splitlines()
    assert lines[0] in ("[1, 2, 3, -4, 5, -6]", "[1, 2, 3, -4, -5, 6]")
    assert lines[1] in ("[-4, -2]", "[-2]") and lines[2:] == ["True 6 6", "2 True"]
