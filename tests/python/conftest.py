"""What the Python module's tests share: the built programs (named by the environment that
ctest sets: KINDSAT, KINDSAT_CHECK, KINDSAT_CNF, KINDSAT_CORPUS_DIR), the model checker, brute
force over small problems, and a problem hard enough to be stopped."""
import itertools
import os
import signal
import subprocess
import sys
import time

import pytest


def program(variable):
    path = os.environ.get(variable, "")
    if not path or not os.access(path, os.X_OK):
        pytest.skip(f"needs the built program named by {variable}")
    return path


def check_model(tmp_path, problem_text, model):
    """kindsat-check on the problem and the model as a competition report."""
    problem = tmp_path / "problem.cnf"
    problem.write_text(problem_text)
    report = tmp_path / "report.txt"
    report.write_text("s SATISFIABLE\nv " + " ".join(map(str, model)) + " 0\n")
    run = subprocess.run([program("KINDSAT_CHECK"), str(problem), str(report)],
                         capture_output=True, text=True)
    assert run.returncode == 0, run.stdout + run.stderr


def holds(call, value):
    """Whether the constraint that call adds holds; value(lit) is the literal's truth."""
    kind, lits, *rest = call
    true = len({lit for lit in lits if value(lit)})
    if kind == "clause":
        return true > 0
    if kind == "atmost":
        return true <= rest[0]
    if kind == "atleast":
        return true >= rest[0]
    if kind == "equals":
        return true == rest[0]
    if kind == "xor":
        odd = rest[0] if rest else False
        return true % 2 == (1 if odd else 0)
    if kind == "matrix":
        rows = rest[0]
        return any(all(entry is None or entry == value(col) for col, entry in zip(lits, row))
                   for row in rows)
    raise ValueError(kind)


def apply(solver, call):
    kind, lits, *rest = call
    getattr(solver, "add_" + kind)(lits, *rest)


def models_by_brute_force(calls, variables):
    """Every assignment of 1..variables that satisfies every call, as a tuple of literals."""
    found = []
    for bits in itertools.product([False, True], repeat=variables):
        value = lambda lit: bits[abs(lit) - 1] == (lit > 0)
        if all(holds(call, value) for call in calls):
            found.append(tuple(x if bits[x - 1] else -x for x in range(1, variables + 1)))
    return found


def pigeon_holes(holes):
    """holes + 1 pigeons in holes holes, as clauses: variable p * holes + h + 1 puts pigeon p
    in hole h. Unsatisfiable, and hard for resolution from about 9 holes."""
    var = lambda p, h: p * holes + h + 1
    clauses = [[var(p, h) for h in range(holes)] for p in range(holes + 1)]
    for h in range(holes):
        for p, q in itertools.combinations(range(holes + 1), 2):
            clauses.append([-var(p, h), -var(q, h)])
    return clauses


def pytest_terminal_summary(terminalreporter):
    """Why tests skipped, as "skipped: " lines, which the test command's summary collects."""
    reasons = []
    for report in terminalreporter.stats.get("skipped", []):
        reason = report.longrepr[2] if isinstance(report.longrepr, tuple) else str(report.longrepr)
        reason = reason.removeprefix("Skipped: ")
        if reason not in reasons:
            reasons.append(reason)
    for reason in reasons:
        terminalreporter.write_line("skipped: " + reason)


def interrupted_run(script, delay):
    """Runs script in a child Python (its argument: this folder), sends it SIGINT delay seconds
    after it prints "solving", and returns what it printed then and its exit code; a child that
    does not stop within 20 s is killed, so that a hang fails the test without running on."""
    child = subprocess.Popen([sys.executable, "-c", script, os.path.dirname(__file__)],
                             stdout=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline() == "solving\n"
        time.sleep(delay)
        child.send_signal(signal.SIGINT)
        out, _ = child.communicate(timeout=20)
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    return out, child.returncode
