"""Small problems of every kind through the Solver's methods: verdicts and model counts
against brute force, models against the constraints and, for the kinds a problem file states
as they are, against kindsat-check."""
import pytest

from conftest import apply, check_model, holds, models_by_brute_force

import kindsat

T, F, N = True, False, None

# (name, calls, variables): each call is ("clause" | "atmost" | "atleast" | "equals" | "xor" |
# "matrix", literals, argument).
CASES = [
    ("clauses", [("clause", [1, 2]), ("clause", [-1, 3]), ("clause", [-2, -3])], 3),
    ("clauses unsatisfiable", [("clause", [1]), ("clause", [-1, 2]), ("clause", [-2])], 2),
    ("empty clause", [("clause", [])], 1),
    ("atmost", [("atmost", [1, 2, 3, 4], 2), ("clause", [1, 2])], 4),
    ("atmost with repeats and a pair", [("atmost", [1, 1, 2, -2, 3], 2)], 3),
    ("atmost 0", [("atmost", [1, -2, 3], 0)], 3),
    ("atmost below 0", [("atmost", [1, 2], -1)], 2),
    ("atmost over nothing", [("atmost", [], 0), ("clause", [1])], 1),
    ("atleast", [("atleast", [1, 2, 3, 4], 3)], 4),
    ("atleast with repeats", [("atleast", [1, 1, 2, 3], 3)], 3),
    ("atleast all", [("atleast", [1, -2], 2)], 2),
    ("atleast too many", [("atleast", [1, 2], 3)], 2),
    ("atleast 0", [("atleast", [1, 2], 0)], 2),
    ("equals", [("equals", [1, 2, 3, 4, 5], 2), ("clause", [-1, -2])], 5),
    ("equals against atmost", [("equals", [1, 2, 3], 2), ("atmost", [1, 2, 3], 1)], 3),
    ("xor even", [("xor", [1, 2, 3], False)], 3),
    ("xor odd", [("xor", [1, -2, 3, 4], True)], 4),
    ("xor odd of nothing", [("xor", [], True)], 1),
    ("xor odd with repeats", [("xor", [1, 1, 2, 2, 2, 3], True), ("clause", [-3])], 3),
    ("xor odd with a pair", [("xor", [1, -1, 2, 3], True)], 3),
    ("xor odd of one pair", [("xor", [2, -2, 2], True), ("clause", [1])], 2),
    ("xor odd of two pairs", [("xor", [1, -1, -2, 2], True)], 2),
    ("xor even of nothing", [("xor", [], False), ("clause", [1])], 1),
    ("xors unsatisfiable", [("xor", [1, 2], False), ("xor", [2, 3], False),
                            ("xor", [1, 3], True)], 3),
    ("matrix", [("matrix", [1, 2, 3], [[T, F, N], [F, T, T]])], 3),
    ("matrix without rows", [("matrix", [1, 2], [])], 2),
    ("matrix against clauses", [("matrix", [1, 2], [[T, T], [F, F]]), ("clause", [1, 2]),
                                ("clause", [-1, -2])], 2),
    ("every kind", [("clause", [1, 2, 3]), ("atmost", [1, 2, 3, 4], 1), ("xor", [2, 4, 5], True),
                    ("matrix", [5, 6], [[T, N], [F, T]]), ("atleast", [3, 6, -1], 2)], 6),
]
IDS = [name for name, _, _ in CASES]


def file_line(call):
    """The problem file's line for a call that has one as it stands, else None."""
    kind, lits, *rest = call
    numbers = " ".join(map(str, lits))
    if kind == "clause":
        return f"{numbers} 0"
    if kind == "atmost" and rest[0] > 0:
        return f"xatmost {rest[0]} {numbers} 0"
    if kind == "xor" and not rest[0]:
        return f"xxor {numbers} 0"
    if kind == "matrix" and lits:
        entries = " ".join(str({T: 3, F: 1, N: 2}[e]) for row in rest[0] for e in row)
        return f"xmatrix {len(lits)} {numbers} {entries} 0"
    return None


@pytest.mark.parametrize("search", ["modern", "classic"])
@pytest.mark.parametrize("name,calls,variables", CASES, ids=IDS)
def test_verdicts_and_models(tmp_path, search, name, calls, variables):
    expected = models_by_brute_force(calls, variables)
    with kindsat.Solver(search) as solver:
        for call in calls:
            apply(solver, call)
        assert solver.solve() == bool(expected)
        if not expected:
            assert solver.get_model() is None
            assert solver.get_core() == []
            return
        model = solver.get_model()
        assert len(model) == solver.nof_vars() <= variables
        assert [abs(lit) for lit in model] == list(range(1, len(model) + 1))
        value = lambda lit: abs(lit) <= len(model) and model[abs(lit) - 1] == lit
        for call in calls:
            assert holds(call, value), call
        lines = [line for line in map(file_line, calls) if line is not None]
        if lines and all(abs(lit) <= len(model) for call in calls for lit in call[1]):
            check_model(tmp_path, "\n".join(lines) + "\n", model)


@pytest.mark.parametrize("name,calls,variables", CASES, ids=IDS)
def test_enumeration_counts_every_model_once(name, calls, variables):
    expected = models_by_brute_force(calls, variables)
    with kindsat.Solver() as solver:
        for call in calls:
            apply(solver, call)
        # Every variable named, so that each model lists them all.
        solver.add_clause(list(range(1, variables + 1)) + [-1])
        found = [tuple(model) for model in solver.enum_models()]
    assert sorted(found) == sorted(expected)


@pytest.mark.parametrize("name,calls,variables", CASES, ids=IDS)
def test_projected_enumeration_blocks_only_the_projection(name, calls, variables):
    onto = [2, 1] if variables >= 2 else [1]
    expected = {tuple(model[abs(x) - 1] for x in onto)
                for model in models_by_brute_force(calls, variables)}
    with kindsat.Solver() as solver:
        for call in calls:
            apply(solver, call)
        found = [tuple(model) for model in solver.enum_models(projection=onto)]
    assert len(found) == len(set(found))
    assert set(found) == expected


def test_enumeration_under_assumptions_and_pysat_formulas():
    class CNF:  # what a PySAT CNF offers: its clauses
        clauses = [[1, 2, 3]]

    with kindsat.Solver(bootstrap_with=CNF()) as solver:
        solver.append_formula(CNF())
        assert sorted(solver.enum_models(assumptions=[-1])) == [[-1, -2, 3], [-1, 2, -3],
                                                                [-1, 2, 3]]
        assert solver.nof_clauses() == 2 + 3
