"""The proof study: what a proof costs. On unsatisfiable problems of the cardinality and parity
families at small sizes (pigeon holes and set cover under a budget with xatmost lines, Tseitin
formulas with xxor lines, each also as kindsat-cnf's CNF), kindsat's modern search runs without
a proof, with a pseudo-Boolean proof (--proof-format=veripb, checked by VeriPB against
kindsat-cnf --opb) and with a DRAT proof (checked by drat-trim against kindsat-cnf's CNF; the
techniques DRAT cannot state are off there, as they are under any DRAT proof). --corpus adds
the unsatisfiable problems of corpus families (read by path), --families those of the
cardinality and parity studies' sets (each as kind lines and as CNF), --searches the classic
search.

    python3 bench/proofs.py [--kindsat PATH] [--veripb PATH] [--drat-trim PATH]
                            [--timeout S] [--check-timeout S] [--jobs N] [--out PREFIX]
                            [--holes 8,9,10] [--tseitin 40,60] [--corpus uuf250]
                            [--families cardinality,parity]
                            [--searches modern,classic]

Writes PREFIX.csv (one row per problem: solve time without a proof, with each proof, the
proofs' sizes, the check times and verdicts) and PREFIX-summary.md: per family the medians and
sums of those times, and the median ratio of the solve with a proof over the solve without.
"""

import argparse
import csv
import datetime
import os
import statistics
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

import problems
import runner

COLUMNS = ["family", "problem", "variant", "search", "plain_s", "pb_solve_s", "pb_bytes", "pb_check_s", "pb_check",
           "drat_solve_s", "drat_bytes", "drat_check_s", "drat_check"]


def problem_set(holes, tseitin):
    made = []
    for n in holes:
        made.append(problems.Problem("hole", "hole%d" % n, problems.hole(n), "UNSAT"))
    for n, m in ((30, 150), (40, 200)):
        made.append(problems.Problem("cover", "n%d-m%d" % (n, m), problems.cover(n, m, 3, 3), None,
                                     ("native",)))
    for n in tseitin:
        made.append(problems.Problem("tseitin", "v%d" % n, problems.tseitin(n), "UNSAT"))
    return made


def study_sets(names):
    """The problems of the named studies' sets, as kind lines and as CNF (their verdicts are
    known once they are generated)."""
    made = []
    for name in names:
        sets = {"cardinality": problems.cardinality_families, "parity": problems.parity_families}[name]()
        for family in sets.values():
            for p in family:
                p.variants = problems.BOTH
                made.append(p)
    return made


def translate(tool, path, work, opb):
    out = work + (".opb" if opb else ".translated")
    if not os.path.exists(out):
        with open(out + ".part", "w") as f:
            subprocess.run([tool] + (["--opb"] if opb else []) + [path], stdout=f, check=True)
        os.replace(out + ".part", out)
    return out


def timed(cmd, timeout, log):
    """Wall seconds of cmd (None past timeout) and its standard output."""
    status, wall, _, _ = runner.measure(cmd, timeout, log)
    with open(log, errors="replace") as f:
        return (None if status is None else wall), f.read()


def verdict(text):
    for line in text.splitlines():
        if line in ("SATISFIABLE", "UNSATISFIABLE", "UNKNOWN"):
            return line
    return "none"


def study(args, paths, problem, variant, search):
    path = problem.paths[variant]
    work = os.path.join(runner.TMP, "proofs", problem.family, problem.name + "." + variant)
    os.makedirs(os.path.dirname(work), exist_ok=True)
    base = work + "." + search
    solve = [paths["kindsat"], path, "--search=" + search]
    row = {"family": problem.family, "problem": problem.name, "variant": variant, "search": search}
    row["plain_s"], out = timed(solve, args.timeout, base + ".plain")
    if verdict(out) != "UNSATISFIABLE":
        return row if row["plain_s"] is None else None
    for fmt, checker in (("pb", "veripb"), ("drat", "drat-trim")):
        proof = base + "." + fmt
        extra = ["--proof-format=veripb"] if fmt == "pb" else []
        row[fmt + "_solve_s"], out = timed(solve + ["--proof=" + proof] + extra, args.timeout, base + "." + fmt + ".log")
        if verdict(out) != "UNSATISFIABLE" or not paths[checker]:
            continue
        row[fmt + "_bytes"] = os.path.getsize(proof)
        if fmt == "pb":
            check = [paths["veripb"], "--requireUnsat", translate(paths["kindsat-cnf"], path, work, True), proof]
        else:
            check = [paths["drat-trim"], translate(paths["kindsat-cnf"], path, work, False), proof]
        row[fmt + "_check_s"], out = timed(check, args.check_timeout, base + "." + fmt + ".check")
        ok = "Verification succeeded." in out if fmt == "pb" else "s VERIFIED" in out
        row[fmt + "_check"] = "timeout" if row[fmt + "_check_s"] is None else ("verified" if ok else "FAILED")
        os.remove(proof)
    return row


def summary(rows):
    def cell(xs, f):
        xs = [x for x in xs if x is not None]
        return "-" if not xs else "%.2f" % f(xs)

    lines = ["| family | variant | search | n | plain median | pb solve median | pb check median | drat solve median "
             "| drat check median | plain sum | pb solve sum | pb check sum | drat solve sum | drat check sum "
             "| pb/plain median | pb MB median |",
             "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"]
    groups = {}
    for r in rows:
        groups.setdefault((r["family"], r["variant"], r["search"]), []).append(r)
    for (family, variant, search), rs in groups.items():
        col = lambda key: [r.get(key) for r in rs]
        ratios = [r["pb_solve_s"] / r["plain_s"] for r in rs if r.get("pb_solve_s") and r.get("plain_s")]
        mb = [r["pb_bytes"] / 1e6 for r in rs if r.get("pb_bytes")]
        lines.append("| %s | %s | %s | %d | %s |" % (family, variant, search, len(rs), " | ".join(
            [cell(col(k), statistics.median) for k in ("plain_s", "pb_solve_s", "pb_check_s", "drat_solve_s",
                                                       "drat_check_s")] +
            [cell(col(k), sum) for k in ("plain_s", "pb_solve_s", "pb_check_s", "drat_solve_s", "drat_check_s")] +
            [cell(ratios, statistics.median), cell(mb, statistics.median)])))
    failed = [r for r in rows if "FAILED" in (r.get("pb_check"), r.get("drat_check"))]
    lines.append("\nchecks failed: %d; timeouts count as missing (sums over the finished runs)" % len(failed))
    return "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--kindsat", default=runner.KINDSAT)
    ap.add_argument("--veripb", default=runner.find_peer("veripb"))
    ap.add_argument("--drat-trim", default=runner.find_peer("drat-trim"))
    ap.add_argument("--timeout", type=float, default=60)
    ap.add_argument("--check-timeout", type=float, default=300)
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--holes", default="8,9,10,11")
    ap.add_argument("--tseitin", default="20,30,40")
    ap.add_argument("--corpus", default="none")
    ap.add_argument("--families", default="")
    ap.add_argument("--searches", default="modern")
    ap.add_argument("--out", default=os.path.join(runner.RESULTS, "proofs-" + datetime.date.today().isoformat()))
    args = ap.parse_args()
    runner.need_time()
    paths = {"kindsat": args.kindsat, "veripb": args.veripb, "drat-trim": args.drat_trim,
             "kindsat-cnf": runner.kindsat_tool(args.kindsat, "kindsat-cnf")}
    made = problem_set([int(n) for n in args.holes.split(",") if n], [int(n) for n in args.tseitin.split(",") if n])
    made += study_sets([n for n in args.families.split(",") if n])
    problems.generate(made, os.path.join(runner.TMP, "proofs"), 1)
    made = [p for p in made if p.expected != "SAT"]
    made += [p for p in problems.corpus_problems(args.corpus) if p.expected == "UNSAT"]
    todo = [(p, v, s) for p in made for v in p.variants for s in args.searches.split(",")]
    with ThreadPoolExecutor(args.jobs) as pool:
        rows = [r for r in pool.map(lambda t: study(args, paths, *t), todo) if r is not None]
    with open(args.out + ".csv", "w", newline="") as f:
        w = csv.DictWriter(f, COLUMNS)
        w.writeheader()
        w.writerows(rows)
    text = summary(rows)
    with open(args.out + "-summary.md", "w") as f:
        f.write(text)
    print(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
