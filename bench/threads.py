"""The portfolio study: kindsat's modern search with --threads=N for several N side by side on
one set, in one run: solved counts and PAR-2, the speed-up over one search on the problems it
takes at least --min-seconds on (satisfiable and unsatisfiable apart), in wall time and in the
conflicts the winner needed against one search's (which a machine shared with other work
leaves as they are), the clauses exported, imported and filtered, the share of CPU time spent
sharing, and the peak memory against N times one search's.

    python3 bench/threads.py [--set structured|hard] [--only a,b] [--threads 1,2,4,8]
                             [--timeout S] [--jobs N] [--min-seconds S] [--kindsat PATH]
                             [--mallob DIR] [--out PREFIX] [problems relative to the corpus ...]
    python3 bench/threads.py --from RUNS.csv [--timeout S] [--min-seconds S] [--out PREFIX]

The structured set is every problem of the corpus families sc21, satrace2015 and industrial2;
the hard set is hard.py's. Problems named on the command line replace the set. Writes
PREFIX-runs.csv as the runs finish, then PREFIX.csv (one row per run) and PREFIX-summary.md; every model is checked by kindsat-check and
every verdict against the known one. With --mallob (a Mallob source folder built by
integrations/mallob/build.sh) each N also runs Mallob with N kindsat solvers through
integrations/mallob/solve.sh: one process for N = 1, else two processes of N/2 threads (rows
mallob-N; their CPU time counts every process, their peak memory the largest one, and their
conflicts and clauses are not read). --from makes the tables again from the rows of an earlier
study (a PREFIX-runs.csv of one cut short, say), with the limit it ran under.
"""

import argparse
import concurrent.futures
import csv
import datetime
import os
import re
import sys

import hard
import problems
import runner

STRUCTURED = "sc21,satrace2015,industrial2"


def shared_counts(line):
    """(exported, imported, filtered, sharing seconds) from the portfolio's report line."""
    m = re.search(r"exported (\d+), imported (\d+), filtered (\d+); sharing ([\d.]+) s", line or "")
    return tuple(float(x) for x in m.groups()) if m else (0, 0, 0, 0.0)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    runner.add_solver_arguments(ap, 120)
    ap.set_defaults(jobs=1)
    ap.add_argument("--set", choices=["structured", "hard"], default="structured")
    ap.add_argument("--only", help="comma list of families")
    ap.add_argument("--threads", default="1,2,4,8")
    ap.add_argument("--min-seconds", type=float, default=10)
    ap.add_argument("--out", default=os.path.join(runner.RESULTS, "threads-" + datetime.date.today().isoformat()))
    ap.add_argument("--mallob", help="a Mallob source folder built by integrations/mallob/build.sh")
    ap.add_argument("--from", dest="from_csv", help="the rows of an earlier study")
    ap.add_argument("problems", nargs="*")
    args = ap.parse_args()
    if args.from_csv:
        with open(args.from_csv, newline="") as f:
            rows = list(csv.DictReader(f))
        for r in rows:
            for k in ("conflicts", "exported", "imported", "filtered"):
                r[k] = int(r[k]) if r[k] else ""
        counts = sorted({int(r["solver"].split("-")[1]) for r in rows if r["solver"].startswith("threads-")})
        args.mallob = args.mallob or any(r["solver"].startswith("mallob-") for r in rows)
        # A study cut short: the problems with a run for every N.
        runs = {}
        for r in rows:
            runs.setdefault((r["family"], r["problem"]), set()).add(r["solver"])
        rows = [r for r in rows if len(runs[(r["family"], r["problem"])]) == len(counts) * (2 if args.mallob else 1)]
        return summarise(rows, counts, args)
    paths = runner.programs(args)
    counts = [int(n) for n in args.threads.split(",")]
    only = set(args.only.split(",")) if args.only else None
    if args.problems:
        chosen = problems.corpus_problems(",".join(args.problems))
    elif args.set == "hard":
        chosen = hard.select(only)
    else:
        chosen = problems.corpus_problems(",".join(f for f in STRUCTURED.split(",") if only is None or f in only))

    def one(item):
        solver, n, p = item
        path = p.paths["cnf"]
        if solver == "mallob":
            processes, threads = (1, 1) if n == 1 else (2, n // 2)
            r = runner.solve_mallob(args.mallob, processes, threads, path, args.timeout, paths["kindsat-check"])
        else:
            r = runner.solve([paths["kindsat"], path, "--search=modern", "--threads=%d" % n], args.timeout,
                             True, paths["kindsat-check"], path)
        exported, imported, filtered, sharing = shared_counts((r.behaviour or {}).get("portfolio"))
        row = {"family": p.family.removeprefix("corpus/"), "problem": p.name, "solver": "%s-%d" % (solver, n),
               "wall_s": "%.3f" % r.wall, "cpu_s": "%.2f" % (r.cpu or 0), "maxrss_kb": r.maxrss_kb or "",
               "verdict": r.verdict or "", "status": r.status, "expected": p.expected or "",
               "conflicts": (r.behaviour or {}).get("conflicts", ""), "exported": int(exported), "imported": int(imported), "filtered": int(filtered),
               "sharing_s": "%.3f" % sharing}
        if r.verdict and p.expected and r.verdict != p.expected:
            row["status"] = "wrong"
        print("%-12s %-40s %-10s %8s %s" % (row["family"], p.name[:40], row["solver"], row["wall_s"], row["status"]),
              flush=True)
        return row

    # Each problem's runs one after the other, so that they see the machine alike. The rows go
    # to PREFIX-runs.csv as they finish, so that a study cut short keeps what it measured.
    todo = [(s, n, p) for p in chosen for s in ["threads"] + (["mallob"] if args.mallob else []) for n in counts]
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    with open(args.out + "-runs.csv", "w", newline="") as f, concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        writer = None
        rows = []
        for row in pool.map(one, todo):
            writer = writer or csv.DictWriter(f, fieldnames=list(row))
            if not rows:
                writer.writeheader()
            writer.writerow(row)
            f.flush()
            rows.append(row)
    return summarise(rows, counts, args)


def summarise(rows, counts, args):
    solvers = ["threads-%d" % n for n in counts] + (["mallob-%d" % n for n in counts] if args.mallob else [])
    text = (runner.par2_tables(rows, solvers, args.timeout) + "\n" + machine_time(rows, solvers) + "\n"
            + speedups(rows, counts, args) + "\n" + sharing(rows, counts))
    return runner.write_results(rows, args.out, text)


def machine_time(rows, solvers):
    """Per solver: the sums of wall and CPU time over its runs, timeouts at the time they ran."""
    lines = ["| solver | wall sum (s) | CPU sum (s) | CPU / wall |", "|---|---:|---:|---:|"]
    for s in solvers:
        rs = [r for r in rows if r["solver"] == s]
        wall = sum(float(r["wall_s"]) for r in rs)
        cpu = sum(float(r["cpu_s"]) for r in rs)
        lines.append("| %s | %.1f | %.1f | %.2f |" % (s, wall, cpu, cpu / wall if wall else 0))
    return "\n".join(lines) + "\n"


def speedups(rows, counts, args):
    """Per N: over the problems that one search solved in at least min_seconds or did not solve,
    the geometric mean and the ratio of sums of one search's PAR-2 over N's, per verdict."""
    t = {(r["solver"], r["family"], r["problem"]): runner.par2(r, args.timeout) for r in rows}
    verdict = {(r["family"], r["problem"]): r["expected"] or r["verdict"] for r in rows}
    base = [(f, p) for (s, f, p), x in t.items() if s == "threads-1" and x >= args.min_seconds]
    lines = ["Speed-up over one search on the problems it takes at least %g s on (PAR-2; unsolved "
             "count twice the %g s limit):" % (args.min_seconds, args.timeout), "",
             "| threads | verdict | problems | geometric-mean speed-up | sum of one search / sum of N |",
             "|---:|---|---:|---:|---:|"]
    for n in counts[1:] if counts[0] == 1 else []:
        for v in ("SAT", "UNSAT", "all"):
            ps = [k for k in base if v == "all" or verdict[k] == v]
            if not ps:
                continue
            ratios = [t[("threads-1",) + k] / t[("threads-%d" % n,) + k] for k in ps]
            sums = sum(t[("threads-1",) + k] for k in ps) / sum(t[("threads-%d" % n,) + k] for k in ps)
            lines.append("| %d | %s | %d | %.2f | %.2f |" % (n, v, len(ps), runner.geomean(ratios), sums))
    # The winner's conflicts against one search's, on the problems both solved.
    conflicts = {(r["solver"], r["family"], r["problem"]): r["conflicts"] for r in rows if r["status"] == "ok"}
    lines += ["", "The same problems, one search's conflicts over the winner's (both solved):", "",
              "| threads | verdict | problems | geometric mean | sum of one search / sum of the winner |",
              "|---:|---|---:|---:|---:|"]
    for n in counts[1:] if counts[0] == 1 else []:
        for v in ("SAT", "UNSAT", "all"):
            ps = [k for k in base if (v == "all" or verdict[k] == v) and conflicts.get(("threads-1",) + k)
                  and conflicts.get(("threads-%d" % n,) + k)]
            if not ps:
                continue
            one = [conflicts[("threads-1",) + k] for k in ps]
            won = [max(1, conflicts[("threads-%d" % n,) + k]) for k in ps]
            lines.append("| %d | %s | %d | %.2f | %.2f |" % (
                n, v, len(ps), runner.geomean([a / b for a, b in zip(one, won)]), sum(one) / sum(won)))
    return "\n".join(lines) + "\n"


def sharing(rows, counts):
    """Per N: clauses exported, imported and filtered over all runs, the share of CPU time spent
    in the exchange, the median of the cores a run of a second or more had (its CPU time over its
    wall time) and of each problem's peak memory over N times one search's."""
    peak1 = {(r["family"], r["problem"]): int(r["maxrss_kb"]) for r in rows
             if r["solver"] == "threads-1" and r["maxrss_kb"]}
    lines = ["| threads | exported | imported | filtered | sharing / CPU time | median cores had | "
             "median peak memory / (N x one search's) |",
             "|---:|---:|---:|---:|---:|---:|---:|"]
    for n in counts:
        rs = [r for r in rows if r["solver"] == "threads-%d" % n]
        cpu = sum(float(r["cpu_s"]) for r in rs)
        memory = sorted(int(r["maxrss_kb"]) / (n * peak1[(r["family"], r["problem"])]) for r in rs
                        if r["maxrss_kb"] and (r["family"], r["problem"]) in peak1)
        cores = sorted(float(r["cpu_s"]) / float(r["wall_s"]) for r in rs if float(r["wall_s"]) >= 1)
        lines.append("| %d | %d | %d | %d | %.4f%% | %s | %s |" % (
            n, sum(r["exported"] for r in rs), sum(r["imported"] for r in rs), sum(r["filtered"] for r in rs),
            100 * sum(float(r["sharing_s"]) for r in rs) / cpu if cpu else 0,
            "%.2f" % cores[len(cores) // 2] if cores else "-",
            "%.2f" % memory[len(memory) // 2] if memory else "-"))
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    sys.exit(main())
