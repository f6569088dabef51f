#!/usr/bin/env python3
"""Mallob with kindsat at several process x thread shapes against one kindsat process (the
modern search, as in Mallob; --search=classic for the other).

    python3 bench/mallob_scaling.py --mallob MALLOB_SOURCE_DIR [--runs 3] [--limit 120] PROBLEM...

Mallob built by integrations/mallob/build.sh; problems by path or relative to the corpus
(KINDSAT_CORPUS_DIR). Every run is bounded by --limit seconds. Each command is timed by hyperfine (wall time, median of --runs); one more
run of each Mallob shape, its log kept, gives the verdict and the clauses exchanged: those the
solvers exported and Mallob admitted for sharing (adm), and those the solvers took in (digd),
summed over the processes. Prints a markdown table.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

import runner
from problems import CORPUS

SHAPES = [(1, 4), (2, 2), (4, 2)]  # processes, threads per process


def mallob_command(mallob, problem, processes, threads, limit):
    root = ["--allow-run-as-root"] if os.geteuid() == 0 else []
    return (["mpirun", "--bind-to", "none", "--oversubscribe"] + root +
            ["-np", str(processes), os.path.join(mallob, "build", "mallob"), f"-mono={problem}",
             "-satsolver=x", f"-t={threads}", f"-T={limit}"])


def median_seconds(commands, runs, cwd):
    """hyperfine's median wall time of each command, in order."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        args = ["hyperfine", "--runs", str(runs), "--shell=none", "--ignore-failure",
                "--style", "none", "--export-json", out.name]
        for c in commands:
            args.append(" ".join(c))
        subprocess.run(args, cwd=cwd, check=True, stdout=subprocess.DEVNULL)
        return [r["median"] for r in json.load(open(out.name))["results"]]


def exchange(mallob, command):
    """The verdict and the admitted and digested clauses of one Mallob run."""
    out = subprocess.run(command, cwd=mallob, capture_output=True, text=True).stdout
    verdict = next((l[2:].strip() for l in out.splitlines() if l.startswith("s ")), "UNKNOWN")
    admitted = sum(int(x) for x in re.findall(r"END pps:.* adm:(\d+)", out))
    digested = sum(int(x) for x in re.findall(r"END pps:.* digd:(\d+)", out))
    return verdict, admitted, digested


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mallob", required=True, help="Mallob source folder, built")
    parser.add_argument("--kindsat", default=runner.KINDSAT)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--limit", type=int, default=120, help="seconds per Mallob run")
    parser.add_argument("--search", default="modern", help="kindsat alone: modern or classic")
    parser.add_argument("problems", nargs="+")
    args = parser.parse_args()
    mallob = os.path.abspath(args.mallob)

    shapes = [f"{p}x{t}" for p, t in SHAPES]
    print(f"| problem | kindsat | {' | '.join(shapes)} | verdicts | exchanged "
          f"(adm / digd) at {', '.join(shapes)} |")
    print("|---|---:|" + "---:|" * len(SHAPES) + "---|---|")
    for name in args.problems:
        problem = name if os.path.isfile(name) else os.path.join(CORPUS, name)
        if not os.path.isfile(problem):
            sys.exit(f"no problem {name} (nor in the corpus {CORPUS})")
        commands = [["timeout", str(args.limit), os.path.abspath(args.kindsat),
                     f"--search={args.search}", problem]]
        commands += [mallob_command(mallob, problem, p, t, args.limit) for p, t in SHAPES]
        times = median_seconds(commands, args.runs, mallob)
        runs = [exchange(mallob, c) for c in commands[1:]]
        verdicts = sorted({v for v, _, _ in runs})
        exchanged = ", ".join(f"{a} / {d}" for _, a, d in runs)
        cells = " | ".join(f"{t:.2f}" for t in times)
        print(f"| {os.path.basename(problem)} | {cells} | {' '.join(verdicts)} | {exchanged} |",
              flush=True)


if __name__ == "__main__":
    sys.exit(main())
