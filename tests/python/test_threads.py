"""Solver(threads=N): several modern searches at once behind the same methods; answers checked
against brute force, a solve that leaves the interpreter free, interrupts and Ctrl-C, and the
calls a portfolio refuses."""
import os
import random
import threading
import time

import pytest

from conftest import apply, holds, interrupted_run, models_by_brute_force, pigeon_holes

import kindsat


def hard(threads):
    """Pigeon holes that clause learning alone takes minutes on: without the atmost lines
    found in the clauses, which count them out at once."""
    s = kindsat.Solver(threads=threads)
    s.set_option("atmost-recovery", 0)
    s.append_formula(pigeon_holes(11))
    return s


def random_calls(rng, variables):
    calls = []
    for _ in range(rng.randint(6, 14)):
        lits = [v if rng.random() < 0.5 else -v for v in rng.sample(range(1, variables + 1), rng.randint(2, 4))]
        kind = rng.choice(["clause", "clause", "atmost", "atleast", "xor", "matrix"])
        if kind in ("atmost", "atleast"):
            calls.append((kind, lits, rng.randint(1, len(lits) - 1)))
        elif kind == "xor":
            calls.append((kind, lits, rng.random() < 0.5))
        elif kind == "matrix":
            rows = [[rng.choice([True, False, None]) for _ in lits] for _ in range(rng.randint(1, 3))]
            calls.append((kind, lits, rows))
        else:
            calls.append((kind, lits))
    return calls


@pytest.mark.parametrize("seed", range(40))
def test_answers_agree_with_brute_force_under_assumptions(seed):
    rng = random.Random(seed)
    variables = 8
    calls = random_calls(rng, variables)
    assumptions = [v if rng.random() < 0.5 else -v for v in rng.sample(range(1, variables + 1), 2)]
    with kindsat.Solver(threads=3) as s:
        assert s.threads == 3
        for call in calls:
            apply(s, call)
        models = models_by_brute_force(calls, variables)
        assert s.solve() is bool(models)
        if models:
            model = s.get_model()
            assert all(holds(c, lambda lit: model[abs(lit) - 1] == lit) for c in calls)
        fitting = [m for m in models if set(assumptions) <= set(m)]
        assert s.solve(assumptions=assumptions) is bool(fitting)
        if not fitting:
            core = s.get_core()
            assert set(core) <= set(assumptions)
            assert not [m for m in models if set(core) <= set(m)]


def test_read_gives_every_member_the_kind_lines(tmp_path):
    path = tmp_path / "problem.cnf"
    path.write_text("xatmost 1 1 2 3 0\nxxor 1 -2 0\n1 2 0\n-1 0\n")
    s = kindsat.read(str(path), threads=4)
    assert (s.threads, s.nof_vars(), s.nof_clauses()) == (4, 3, 4)
    assert s.solve() is True
    assert s.get_model() == [-1, 2, -3]
    with pytest.raises(OSError, match="not standard input"):
        kindsat.read("-", threads=2)


@pytest.mark.parametrize("make, error, message", [
    (lambda: kindsat.Solver(threads=-1), ValueError, "threads is 0"),
    (lambda: kindsat.Solver("classic", threads=2), ValueError, "modern search"),
    (lambda: kindsat.Solver(threads=2).write_proof("/dev/null"), ValueError, "threads=1"),
    (lambda: kindsat.Solver(threads=2).set_option("search", 0), ValueError, "modern search only"),
])
def test_what_a_portfolio_refuses(make, error, message):
    with pytest.raises(error, match=message):
        make()


def test_zero_threads_is_one_per_core():
    assert kindsat.Solver(threads=0).threads == len(os.sched_getaffinity(0))


def test_a_solve_in_a_thread_leaves_the_interpreter_free_until_interrupted():
    with hard(4) as s:
        result = []
        worker = threading.Thread(target=lambda: result.append(s.solve_limited()))
        worker.start()
        time.sleep(0.3)
        assert worker.is_alive()
        with pytest.raises(RuntimeError, match="solving in another thread"):
            s.add_clause([1])
        s.interrupt()
        worker.join(10)
        assert result == [None]
        s.clear_interrupt()
        s.conf_budget(50)
        assert s.solve_limited() is None
        assert s.accum_stats()["conflicts"] >= 4 * 50  # summed over the members


CTRL_C = """
import sys, kindsat
sys.path.insert(0, sys.argv[1])
from test_threads import hard
s = hard(4)
print("solving", flush=True)
try:
    s.solve()
except KeyboardInterrupt:
    print("interrupted", flush=True)
"""


def test_ctrl_c_stops_every_member():
    assert interrupted_run(CTRL_C, 0.5) == ("interrupted\n", 0)
