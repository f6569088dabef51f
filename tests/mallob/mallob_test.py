#!/usr/bin/env python3
"""Mallob with kindsat: copies a Mallob source folder into WORK_DIR once (the user's folder stays
as it is), builds it with integrations/mallob/build.sh, then solves a few problems with
mpirun -np 2 and checks every verdict and every model. Plain problems go to Mallob directly,
problems with kind lines through integrations/mallob/solve.sh, twice: with each solver reading
the kind lines itself (its log says so), and with Mallob's CNF translation.

    mallob_test.py MALLOB_SOURCE WORK_DIR KINDSAT_CHECK [CORPUS_DIR]

First, without Mallob, solve.sh must fail when mpirun cannot start. Exits 77 (skipped, with one
line that says what it needs) when MALLOB_SOURCE is empty or not a Mallob checkout, or mpirun is
missing; 1 on any wrong answer.
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
INTEGRATION = os.path.join(ROOT, "integrations", "mallob")
RUN_SECONDS = 60  # each problem takes well under a second; this bounds a hang


def pigeon_hole(pigeons, holes):
    var = lambda p, h: p * holes + h + 1
    clauses = [[var(p, h) for h in range(holes)] for p in range(pigeons)]
    for h in range(holes):
        for p in range(pigeons):
            for q in range(p + 1, pigeons):
                clauses.append([-var(p, h), -var(q, h)])
    return clauses


def planted_3sat(seed, variables, count):
    """Random 3-clauses that a hidden assignment satisfies: a satisfiable problem."""
    rng = random.Random(seed)
    hidden = [rng.random() < 0.5 for _ in range(variables + 1)]
    clauses = []
    while len(clauses) < count:
        vs = rng.sample(range(1, variables + 1), 3)
        clause = [v if rng.random() < 0.5 else -v for v in vs]
        if any((lit > 0) == hidden[abs(lit)] for lit in clause):
            clauses.append(clause)
    return clauses


def dimacs(clauses):
    variables = max(abs(lit) for c in clauses for lit in c)
    lines = [f"p cnf {variables} {len(clauses)}"] + [" ".join(map(str, c)) + " 0" for c in clauses]
    return "\n".join(lines) + "\n"


def read_clauses(path):
    clauses, current = [], []
    with open(path) as f:
        for line in f:
            if line.startswith(("c", "p", "%")):
                continue
            for token in line.split():
                if token == "0":
                    clauses.append(current)
                    current = []
                else:
                    current.append(int(token))
    return clauses


def answer(output):
    """The verdict and the model (variable -> bool) of Mallob's output."""
    verdict, model = None, {}
    for line in output.splitlines():
        if line.startswith("s "):
            verdict = line[2:].strip()
        elif line.startswith("v "):
            for lit in map(int, line.split()[1:]):
                if lit:
                    model[abs(lit)] = lit > 0
    return verdict, model


def mpirun():
    command = ["mpirun", "--bind-to", "none", "--oversubscribe"]
    if os.geteuid() == 0:
        command.append("--allow-run-as-root")
    return command


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=RUN_SECONDS, **kwargs)


def build_mallob(checkout, work):
    source = os.path.join(work, "mallob")
    if not os.path.isdir(source):
        shutil.copytree(checkout, source, symlinks=True,
                        ignore=shutil.ignore_patterns(".git", "build"))
    env = dict(os.environ, JOBS=os.environ.get("JOBS", str(min(4, os.cpu_count() or 2))))
    built = subprocess.run([os.path.join(INTEGRATION, "build.sh"), source], env=env,
                           capture_output=True, text=True)
    if built.returncode != 0:
        sys.exit(f"build.sh failed:\n{built.stdout}\n{built.stderr}")
    return source


def check_plain(source, name, path, expected):
    # The answer is read from Mallob's solution file: on standard output the other process's
    # log lines may cut into the model's lines.
    with tempfile.TemporaryDirectory() as work:
        solution = os.path.join(work, "solution")
        result = run(mpirun() + ["-np", "2", "build/mallob", f"-mono={path}", "-satsolver=x",
                                 "-t=2", f"-T={RUN_SECONDS - 10}", f"-s2f={solution}"],
                     cwd=source)
        verdict, model = None, {}
        if os.path.isfile(solution):
            with open(solution) as f:
                verdict, model = answer(f.read())
    if verdict != expected:
        return f"{name}: {verdict} where {expected} was expected\n{result.stdout[-2000:]}"
    if verdict == "SATISFIABLE":
        for clause in read_clauses(path):
            if not any(model.get(abs(lit)) == (lit > 0) for lit in clause):
                return f"{name}: the model breaks the clause {clause}"
    return None


def check_kinds(source, name, path, expected, kindsat_check, kind_lines):
    env = dict(os.environ, MPIRUN_OPTIONS="--oversubscribe", KINDSAT_KIND_LINES=kind_lines)
    result = run([os.path.join(INTEGRATION, "solve.sh"), source, "2", path, "-t=2",
                  f"-T={RUN_SECONDS - 10}", "-v=3"], env=env)
    verdict, model = answer(result.stdout)
    codes = {"SATISFIABLE": 10, "UNSATISFIABLE": 20}
    if verdict != expected or result.returncode != codes[expected]:
        return f"{name}: {verdict} (exit {result.returncode}) where {expected} was expected"
    read_natively = f"kindsat read {os.path.realpath(path)}:" in result.stdout
    if read_natively != (kind_lines == "native"):
        return f"{name}: the solvers read the file themselves: {read_natively}\n{result.stdout[-2000:]}"
    if verdict == "SATISFIABLE":
        # The model in kindsat's report form, judged by kindsat-check against every kind.
        variables = max(model)
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as report:
            values = ", ".join("1" if model[v] else "-1" for v in range(1, variables + 1))
            report.write(f"MODEL:\n{values}, \nSATISFIABLE\n")
        checked = run([kindsat_check, path, report.name])
        os.unlink(report.name)
        if checked.returncode != 0:
            return f"{name}: {checked.stdout}{checked.stderr}"
    return None


def check_failed_start(kindsat_check):
    """solve.sh with an mpirun that refuses to start, as mpirun does as root without
    --allow-run-as-root: an error with mpirun's message, never "no answer". Needs no Mallob."""
    refusal = "mpirun has detected an attempt to run as root."
    with tempfile.TemporaryDirectory() as work:
        bin_dir = os.path.join(work, "bin")
        os.makedirs(bin_dir)
        fake = os.path.join(bin_dir, "mpirun")
        with open(fake, "w") as f:
            f.write(f"#!/bin/sh\necho '{refusal}' >&2\nexit 1\n")
        os.chmod(fake, 0o755)
        problem = os.path.join(work, "problem.cnf")
        with open(problem, "w") as f:
            f.write("xatmost 1 1 2 0\n1 2 0\n")
        # kindsat-cnf is built beside kindsat-check.
        path = os.pathsep.join([bin_dir, os.path.dirname(kindsat_check), os.environ["PATH"]])
        env = dict(os.environ, PATH=path, KINDSAT_PREFIX=os.path.join(work, "none"))
        result = run([os.path.join(INTEGRATION, "solve.sh"), work, "2", problem], env=env)
    if result.returncode != 1 or refusal not in result.stderr:
        return f"solve.sh with a failing mpirun: exit {result.returncode}\n{result.stderr}"
    return None


def main():
    checkout, work, kindsat_check = sys.argv[1:4]
    corpus = sys.argv[4] if len(sys.argv) > 4 else ""
    error = check_failed_start(kindsat_check)
    print(f"failed mpirun start: {'ok' if error is None else 'WRONG'}")
    if error is not None:
        print(error)
        return 1
    if not os.path.isfile(os.path.join(checkout, "src", "app", "sat", "execution", "engine.cpp")):
        print("skipped: needs a Mallob checkout named by KINDSAT_MALLOB_SOURCE"
              + (f" ({checkout} is none)" if checkout else ""))
        return SKIP
    if shutil.which("mpirun") is None:
        print("skipped: needs mpirun (Debian: openmpi-bin libopenmpi-dev)")
        return SKIP
    os.makedirs(work, exist_ok=True)
    source = build_mallob(checkout, work)

    problems = os.path.join(work, "problems")
    os.makedirs(problems, exist_ok=True)
    with open(os.path.join(ROOT, "examples", "all-kinds.cnf")) as f:
        all_kinds = f.read()
    # name, text, verdict, whether it has kind lines
    written = [("pigeons-8-7", dimacs(pigeon_hole(8, 7)), "UNSATISFIABLE", False),
               ("planted-300", dimacs(planted_3sat(1, 300, 1200)), "SATISFIABLE", False),
               ("all-kinds", all_kinds, "SATISFIABLE", True),
               ("odd-xor-cycle", "xxor 1 2 0\nxxor 2 3 0\nxxor 1 -3 0\n", "UNSATISFIABLE", True),
               ("atmost-chain", "xatmost 1 1 2 0\n1 -3 0\n2 3 0\n-1 4 0\n", "SATISFIABLE", True)]
    cases = []
    for name, text, expected, with_kinds in written:
        path = os.path.join(problems, name + ".cnf")
        with open(path, "w") as f:
            f.write(text)
        cases.append((name, path, expected, with_kinds))
    manifest = os.path.join(corpus, "manifest.tsv")
    if corpus and os.path.isfile(manifest):
        wanted = {"uf50/uf50-01.cnf", "uuf50/uuf50-01.cnf"}
        with open(manifest) as f:
            for row in f:
                fields = row.rstrip("\n").split("\t")
                if fields[0] in wanted:
                    verdict = {"SAT": "SATISFIABLE", "UNSAT": "UNSATISFIABLE"}[fields[3]]
                    cases.append((fields[0], os.path.join(corpus, fields[0]), verdict, False))

    failures = 0
    runs = [(name, path, expected, mode) for name, path, expected, with_kinds in cases
            for mode in (("native", "cnf") if with_kinds else (None,))]
    for name, path, expected, mode in runs:
        error = (check_kinds(source, name, path, expected, kindsat_check, mode) if mode
                 else check_plain(source, name, path, expected))
        print(f"{name}{' (' + mode + ')' if mode else ''}: {'ok' if error is None else 'WRONG'}")
        if error is not None:
            print(error)
            failures += 1
    print(f"{len(runs) - failures} of {len(runs)} runs answered right")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
