"""The families study: kindsat against the peers (cadical, picosat, clasp, kissat) on the
generated families and the public corpus, and the record and check of kindsat's behaviour on
such a selection.

    python3 bench/families.py [--families a,b|none] [--corpus default|all|none|LIST]
                              [--timeout S] [--corpus-timeout S] [--kindsat PATH]
                              [--solvers a,b] [--hard] [--jobs N]
                              [--record FILE | --check FILE]

Generated problems go to bench/results/tmp/problems; results to bench/results/latest.csv,
latest-summary.csv, latest-summary.md and latest.png. See README.md.
"""

import argparse
import atexit
import concurrent.futures
import csv
import datetime
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

import problems
import runner

SHORT = {"cadical": "cad", "picosat": "pico", "clasp": "clasp", "kissat": "kis"}
ORDER = ["kindsat", "kindsat-cnf"] + runner.PEERS


def sha1_file(path):
    h = hashlib.sha1()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


# --- running ----------------------------------------------------------------------------------


def execute(p, solver, variant, programs, timeout, checker):
    """One solver on one variant of a problem: a runner.Result that knows its problem, solver,
    variant and label (kindsat-cnf where kindsat runs the kind-line variant too)."""
    path = p.paths[variant]
    if solver == "kindsat":
        r = runner.solve([programs["kindsat"], path], timeout, True, checker, path)
    else:
        r = runner.solve(runner.peer_command(programs[solver], solver, path), timeout)
        if r.status == "error" and p.family.startswith("corpus/"):
            # Some peers reject a corpus file whose p line miscounts; give them a corrected
            # copy outside the project.
            fixed = corrected_copy(path, programs["kindsat"])
            if fixed is not None:
                r = runner.solve(runner.peer_command(programs[solver], solver, fixed), timeout)
                r.note = ("header corrected; " + r.note).rstrip("; ")
    r.problem, r.solver, r.variant = p, solver, variant
    both = solver == "kindsat" and variant == "cnf" and "native" in p.paths
    r.label = solver + ("-cnf" if both else "")
    r.key = "%s:%s" % (p.key, variant)
    return r


_fixed = {}


def corrected_copy(path, kindsat):
    """The problem as kindsat-cnf writes it (the same clauses under a p line that counts
    them), or None without kindsat-cnf."""
    if path not in _fixed:
        cnf = runner.kindsat_tool(kindsat, "kindsat-cnf")
        if cnf is None:
            return None
        if not _fixed:
            tmpdir = tempfile.mkdtemp(prefix="kindsat-bench-")
            atexit.register(shutil.rmtree, tmpdir, True)
            _fixed[None] = tmpdir
        dst = os.path.join(_fixed[None], "%d-%s" % (len(_fixed), os.path.basename(path)))
        with open(dst, "w") as out:
            if subprocess.run([cnf, path], stdout=out, stderr=subprocess.DEVNULL).returncode != 0:
                return None
        _fixed[path] = dst
    return _fixed[path]


# --- reporting --------------------------------------------------------------------------------


def cell(run):
    if run is None:
        return "-"
    if run.status == "timeout":
        return "TIMEOUT"
    if run.status == "error":
        return "ERROR"
    v = {"SAT": "S", "UNSAT": "U"}.get(run.verdict, "?")
    if run.status == "badmodel":
        v = "BADMODEL"
    return "%s %s %s" % (v, runner.fmt_time(run.wall), runner.fmt_mem(run.maxrss_kb))


def ratio(a, b):
    if a is not None and b is not None and a.finished and b.finished and b.wall > 0:
        return a.wall / b.wall
    return None


def fmt_ratio(r):
    return "-" if r is None else ("%.2f" % r if r < 100 else "%.0f" % r)


def suspicious(runs, expected):
    """Why a problem's results are suspicious: verdicts that disagree with
    each other or with the known answer, and models that do not check."""
    issues = []
    verdicts = {r.label: r.verdict for r in runs if r.verdict and r.status in ("ok", "badmodel")}
    wrong = runner.wrong(verdicts, expected)
    if wrong and expected:
        issues.append("expected %s, got %s" % (expected, ", ".join("%s=%s" % (l, verdicts[l]) for l in wrong)))
    elif wrong:
        issues.append("verdicts disagree: " + ", ".join("%s=%s" % kv for kv in sorted(verdicts.items())))
    for r in runs:
        if r.status == "badmodel":
            issues.append("%s model %s" % (r.label, r.note))
    return issues


def report(problems, runs_by_problem, labels, out):
    """Prints the per-problem table and per-family summary; returns the loud
    issues and the summary rows."""
    families = []
    for p in problems:
        if p.family not in [f for f, _ in families]:
            families.append((p.family, []))
        families[-1][1].append(p)
    issues, summary = [], []
    width = 18
    for family, probs in families:
        cols = sorted({r.label for p in probs for r in runs_by_problem[p.key]}, key=ORDER.index)
        peers = [l for l in cols if l in runner.PEERS]
        has_k = "kindsat" in cols
        out("== %s" % family)
        head = "%-36s %-6s " % ("problem", "expect") + " ".join("%-*s" % (width, l) for l in cols)
        if has_k:
            head += "  " + " ".join("%-8s" % ("k/" + SHORT[p]) for p in peers)
        out(head)
        rows = []
        for p in probs:
            runs = runs_by_problem[p.key]
            by = {r.label: r for r in runs}
            expected = p.expected or labels.get(p.key)
            line = "%-36s %-6s " % (p.name[:36], expected or "?") + " ".join("%-*s" % (width, cell(by.get(l))) for l in cols)
            if has_k:
                line += "  " + " ".join("%-8s" % fmt_ratio(ratio(by["kindsat"], by.get(pe))) for pe in peers)
            found = suspicious(runs, p.expected)
            if found:
                line += "   !!! " + "; ".join(found) + " !!!"
                issues += ["%s: %s" % (p.key, f) for f in found]
            out(line)
            rows.append(by)
        row = summarize(family, rows, cols, peers)
        summary.append(row)
        out("  %s: %d problems; " % (family, row["problems"])
            + "; ".join("%s solved %d in %s" % (l, row["solved_" + l], runner.fmt_time(row["time_" + l])) for l in cols))
        for k in ("kindsat", "kindsat-cnf"):
            parts = ["%s %s (%d)" % (pe, fmt_ratio(row["gm_%s_%s" % (k, pe)]), row["n_%s_%s" % (k, pe)])
                     for pe in peers if row.get("n_%s_%s" % (k, pe))]
            if parts:
                out("  geomean %s time / peer time (problems): %s" % (k, ", ".join(parts)))
        out("")
    return issues, summary


def summarize(family, rows, all_labels, peers):
    row = {"family": family, "problems": len(rows)}
    for l in all_labels:
        done = [by[l] for by in rows if by.get(l) is not None and by[l].finished]
        row["solved_" + l] = len(done)
        row["time_" + l] = sum(r.wall for r in done)
    for k in ("kindsat", "kindsat-cnf"):
        if k not in all_labels:
            continue
        for pe in peers:
            rs = [ratio(by.get(k), by.get(pe)) for by in rows]
            rs = [r for r in rs if r is not None]
            row["gm_%s_%s" % (k, pe)] = runner.geomean(rs)
            row["n_%s_%s" % (k, pe)] = len(rs)
    return row


def write_csv(path, problems, runs_by_problem, labels):
    with open(path, "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["family", "problem", "variant", "solver", "expected", "verdict", "status", "wall_s", "maxrss_kb", "kindsat_over_this", "note"])
        for p in problems:
            runs = runs_by_problem[p.key]
            k = next((r for r in runs if r.label == "kindsat"), None)
            for r in runs:
                rt = ratio(k, r) if r.solver != "kindsat" else None
                w.writerow([p.family, p.name, r.variant, r.label, p.expected or labels.get(p.key) or "", r.verdict or "", r.status,
                            "%.4f" % r.wall, r.maxrss_kb, "" if rt is None else "%.4f" % rt, r.note])


def write_summary_csv(path, summary):
    keys = []
    for row in summary:
        for k in row:
            if k not in keys:
                keys.append(k)
    with open(path, "w", newline="") as f:
        w = csv.DictWriter(f, keys)
        w.writeheader()
        for row in summary:
            w.writerow({k: ("%.4f" % v if isinstance(v, float) else ("" if v is None else v)) for k, v in row.items()})


def write_markdown(path, summary, title):
    """The family summary as a Markdown table, for the README."""
    peers = [p for p in runner.PEERS if any(("time_" + p) in row for row in summary)]
    has_k = any("time_kindsat" in row for row in summary)
    head = ["family", "problems"] + ["%s solved" % s for s in (["kindsat"] if has_k else []) + peers]
    if has_k:
        head += ["kindsat / %s" % p for p in peers] + ["kindsat-cnf / %s" % p for p in peers]
    else:
        head += ["%s time" % p for p in peers]
    lines = [title, "", "| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for row in summary:
        cells = [row["family"], str(row["problems"])]
        cells += [str(row.get("solved_" + s, "")) for s in (["kindsat"] if has_k else []) + peers]
        if has_k:
            for k in ("kindsat", "kindsat-cnf"):
                cells += [fmt_ratio(row.get("gm_%s_%s" % (k, p))) if row.get("n_%s_%s" % (k, p)) else "" for p in peers]
        else:
            cells += [runner.fmt_time(row["time_" + p]) for p in peers]
        lines.append("| " + " | ".join(cells) + " |")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


# --- record and check -----------------------------------------------------------------------


def behaviour(r):
    """A kindsat run's behaviour as the behaviour check records it, with the problem file's
    SHA-1."""
    return dict(r.behaviour, sha1=r.problem.sha1[r.variant])


def check_against(recorded, kruns):
    """Compares the recorded runs with those of now; returns the number that differ."""
    now = {r.key: r for r in kruns}
    extra = [k for k, r in now.items() if k not in recorded and r.finished]
    if extra:
        print("note: %d runs finished now that were not recorded (not compared), e.g. %s" % (len(extra), extra[0]))
    # A run that no longer finishes counts as a difference; one that goes wrong is compared.
    return runner.compare(recorded, {k: behaviour(now[k]) if k in now and now[k].verdict else
                                     {"status": now[k].status if k in now else "not run"} for k in sorted(recorded)})


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--families", help="generated families, comma list, 'all' or 'none' (default all)")
    ap.add_argument("--corpus", help="corpus families or path prefixes, comma list; 'default' (the quick ones), 'all' or 'none'")
    ap.add_argument("--corpus-dir", default=problems.CORPUS)
    ap.add_argument("--hard", action="store_true", help="add the larger sizes of the generated families")
    ap.add_argument("--seed", type=int, help="base seed of the generators (default 1)")
    ap.add_argument("--timeout", type=float, default=30, help="seconds per run on generated problems (default 30)")
    ap.add_argument("--corpus-timeout", type=float, default=10, help="seconds per run on corpus problems (default 10)")
    ap.add_argument("--kindsat", default=runner.KINDSAT, help="path of the kindsat binary (default build/kindsat)")
    ap.add_argument("--solvers", help="comma list out of kindsat,%s (default all; kindsat alone with --record/--check)" % ",".join(runner.PEERS))
    ap.add_argument("--jobs", type=int, default=1, help="runs at once (default 1: parallel runs disturb the timings)")
    ap.add_argument("--no-model-check", action="store_true", help="skip checking kindsat's models")
    ap.add_argument("--no-plot", action="store_true")
    ap.add_argument("--out", default=os.path.join(runner.RESULTS, "latest"), help="prefix of the CSV and PNG files (default bench/results/latest)")
    mode = ap.add_mutually_exclusive_group()
    mode.add_argument("--record", metavar="FILE", help="store kindsat's counters, model and verdict of every finished run")
    mode.add_argument("--check", metavar="FILE", help="re-run and fail if any of those differ from FILE")
    args = ap.parse_args()

    record = None
    if args.check:
        with open(args.check) as f:
            record = json.load(f)
        # The check re-runs what was recorded unless told otherwise.
        for opt in ("families", "corpus", "hard", "seed"):
            if getattr(args, opt) in (None, False):
                setattr(args, opt, record["selection"][opt])
    args.families = args.families or "all"
    args.corpus = args.corpus or "default"
    args.seed = 1 if args.seed is None else args.seed
    if args.solvers:
        solvers = args.solvers.split(",")
    else:
        solvers = ["kindsat"] if (args.record or args.check) else ["kindsat"] + runner.PEERS
    for s in solvers:
        if s not in ["kindsat"] + runner.PEERS:
            sys.exit("unknown solver %r" % s)

    kindsat = os.path.abspath(args.kindsat)
    if "kindsat" in solvers and not os.access(kindsat, os.X_OK):
        if args.record or args.check:
            sys.exit("kindsat not found at %s (build it, or pass --kindsat PATH)" % kindsat)
        print("warning: kindsat not found at %s; running the peers only" % kindsat)
        solvers.remove("kindsat")
    runner.need_time()
    programs = {"kindsat": kindsat}
    for s in solvers:
        if s != "kindsat":
            programs[s] = runner.find_peer(s)
            if programs[s] is None:
                print("warning: %s is not installed%s; skipping it"
                      % (s, " (Debian package %s)" % runner.PACKAGES[s] if s in runner.PACKAGES else ""))
    solvers = [s for s in solvers if s == "kindsat" or programs[s]]

    print("machine: %s" % runner.machine())
    made = problems.generate(problems.select(problems.families(args.hard), args.families),
                             os.path.join(runner.TMP, "problems"), args.seed, log=lambda s: print(s, flush=True))
    selected = made + problems.corpus_problems(args.corpus, args.corpus_dir)
    if not selected:
        sys.exit("no problems selected")
    for p in selected:
        p.sha1 = {v: sha1_file(path) for v, path in p.paths.items()}

    runs = []
    for i, p in enumerate(selected):
        timeout = args.timeout if i < len(made) else args.corpus_timeout
        for s in solvers:
            for v in (["native", "cnf"] if s == "kindsat" else ["cnf"]):
                if v in p.paths:
                    runs.append((p, s, v, timeout))
    print("%d problems, %d runs, solvers: %s" % (len(selected), len(runs), ", ".join(solvers)), flush=True)

    checker = None
    if "kindsat" in solvers and not args.no_model_check:
        checker = runner.kindsat_tool(kindsat, "kindsat-check")
        if checker is None:
            sys.exit("kindsat-check not found beside %s or in its tools/ (build it, or pass --no-model-check)" % kindsat)
    t0 = time.time()
    done = 0

    def one(item):
        p, s, v, timeout = item
        return execute(p, s, v, programs, timeout, checker)

    results = []
    with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
        for r in pool.map(one, runs):
            results.append(r)
            done += 1
            if done % 25 == 0 or r.wall > 5:
                print("  [%d/%d, %.0fs] %s %s: %s" % (done, len(runs), time.time() - t0, r.label, r.problem.key, cell(r)), flush=True)

    runs = results
    runs_by_problem = {p.key: [] for p in selected}
    for r in runs:
        runs_by_problem[r.problem.key].append(r)

    # Labels by peer for problems whose verdict is not known by construction.
    labels = {}
    for p in selected:
        if p.expected is None:
            vs = {r.verdict for r in runs_by_problem[p.key] if r.solver != "kindsat" and r.finished}
            if len(vs) == 1:
                labels[p.key] = vs.pop()

    print()
    issues, summary = report(selected, runs_by_problem, labels, print)
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    csv_path, sum_path, png_path = args.out + ".csv", args.out + "-summary.csv", args.out + ".png"
    write_csv(csv_path, selected, runs_by_problem, labels)
    write_summary_csv(sum_path, summary)
    write_markdown(args.out + "-summary.md", summary, "Machine: %s. Ratios: geometric mean of kindsat's wall time over "
                   "the peer's, on the problems both finished." % runner.machine())
    print("wrote %s, %s and %s-summary.md" % (csv_path, sum_path, args.out))
    if not args.no_plot:
        py = runner.plot_python()
        if py is None:
            print("warning: no matplotlib (Debian package python3-matplotlib); no plot")
        elif subprocess.run([py, os.path.join(runner.HERE, "plot.py"), csv_path, png_path, runner.machine()]).returncode == 0:
            print("wrote %s" % png_path)

    status = 0
    kruns = [r for r in runs if r.solver == "kindsat"]
    if args.record:
        data = {"selection": {"families": args.families, "corpus": args.corpus, "hard": args.hard, "seed": args.seed},
                "kindsat": kindsat, "date": datetime.datetime.now().isoformat(timespec="seconds"),
                "runs": {r.key: behaviour(r) for r in kruns if r.finished}}
        with open(args.record, "w") as f:
            json.dump(data, f, indent=1, sort_keys=True)
        print("recorded %d of %d kindsat runs in %s" % (len(data["runs"]), len(kruns), args.record))
    if args.check:
        if check_against(record["runs"], kruns):
            print("!!!!!!!! CHECK FAILED: kindsat's behaviour differs from %s !!!!!!!!" % args.check)
            status = 1
        else:
            print("check passed: identical to %s" % args.check)
    if issues:
        print()
        print("!!!!!!!! %d PROBLEMS WITH WRONG OR DISAGREEING RESULTS !!!!!!!!" % len(issues))
        for i in issues:
            print("!!! " + i)
        status = 1
    print("total %.0fs" % (time.time() - t0))
    return status


if __name__ == "__main__":
    sys.exit(main())
