"""The module runs the searches the program runs: a problem file read with kindsat.read and
solved once gives the program's counters (all of the counter table with the modern search,
whose program prints them with -v 1), model and verdict."""
import os
import random
import re
import subprocess

import pytest

from conftest import program

import kindsat

SOURCE = os.path.join(os.path.dirname(__file__), "..", "..")
CORPUS = os.environ.get("KINDSAT_CORPUS_DIR", "")
CORPUS_PROBLEMS = ["uf125/uf125-04.cnf", "uf250/uf250-01.cnf", "crafted-cadical/ph6.cnf",
                   "aim/aim-100-1_6-no-1.cnf", "uuf50/uuf50-01.cnf"]


def counter_rows():
    """(member, label, search) of every row of the counter table."""
    with open(os.path.join(SOURCE, "include", "kindsat", "counters.h")) as table:
        return re.findall(r'X\((\w+), "([^"]+)", \w+, (\w+)\)', table.read())


def random_problem(seed):
    """Clauses, atmost, xor and matrix lines over 40 variables."""
    rng = random.Random(seed)
    lits = lambda n: [rng.choice([-1, 1]) * rng.randint(1, 40) for _ in range(n)]
    lines = []
    for _ in range(100 + 4 * seed):
        kind = rng.random()
        if kind < 0.8:
            lines.append(" ".join(map(str, lits(3))) + " 0")
        elif kind < 0.88:
            lines.append(f"xatmost {rng.randint(2, 4)} " + " ".join(map(str, lits(5))) + " 0")
        elif kind < 0.94:
            lines.append("xxor " + " ".join(map(str, lits(4))) + " 0")
        else:
            rows = " ".join(str(rng.randint(1, 3)) for _ in range(8))
            lines.append("xmatrix 2 " + " ".join(map(str, lits(2))) + f" {rows} 0")
    return "\n".join(lines) + "\n"


def expect_same_run(path, search):
    solver = kindsat.read(path, search=search)
    answer = solver.solve()
    stats = solver.accum_stats()
    args = [program("KINDSAT"), path] + (["--search=modern", "-v", "1"] if search == "modern" else [])
    out = subprocess.run(args, capture_output=True, text=True).stdout
    if "Trivial problem" in out:
        assert answer is False and stats["starts"] == 0
        return
    for member, label, rows in counter_rows():
        if rows == "both" or search == "modern":
            printed = re.search(rf"^{label} *: (\d+)", out, re.M)
            assert printed and stats[member] == int(printed.group(1)), (path, search, label)
    model = solver.get_model()
    if answer:
        printed = re.search(r"^MODEL:\n(.*)\nSATISFIABLE$", out, re.M).group(1)
        signs = [int(v) for v in printed.replace(",", " ").split()]
        assert [1 if lit > 0 else -1 for lit in model] == signs[:len(model)]
    else:
        assert answer is False and model is None and "\nUNSATISFIABLE" in out


@pytest.mark.parametrize("search", ["modern", "classic"])
@pytest.mark.parametrize("seed", range(1, 9))
def test_same_run_on_problems_of_every_kind(tmp_path, search, seed):
    path = tmp_path / "p.cnf"
    path.write_text(random_problem(seed))
    expect_same_run(str(path), search)


@pytest.mark.parametrize("search", ["modern", "classic"])
@pytest.mark.parametrize("problem", CORPUS_PROBLEMS)
def test_same_run_on_corpus_problems(search, problem):
    path = os.path.join(CORPUS, problem)
    if not CORPUS or not os.path.exists(path):
        pytest.skip("needs the benchmark problems named by KINDSAT_CORPUS_DIR")
    expect_same_run(path, search)
