"""Benchmark runner: kindsat against cadical, picosat and clasp.

    python3 bench/run.py [--families a,b|none] [--corpus default|all|none|LIST]
                         [--timeout S] [--corpus-timeout S] [--kindsat PATH]
                         [--solvers a,b] [--hard] [--jobs N]
                         [--record FILE | --check FILE]

Generated problems go to bench/results/tmp/problems; results to
bench/results/latest.csv, latest-summary.csv and latest.png. See README.md.
"""

import argparse
import atexit
import concurrent.futures
import csv
import datetime
import hashlib
import json
import math
import os
import platform
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen  # noqa: E402
from settings import CORPUS, ROOT, kindsat_tool  # noqa: E402

RESULTS = os.path.join(HERE, "results")
TMP = os.path.join(RESULTS, "tmp")
TIME = "/usr/bin/time"

PEERS = ["cadical", "picosat", "clasp"]
# Debian package of each tool the runner may need.
PACKAGES = {"cadical": "cadical", "picosat": "picosat", "clasp": "clasp", TIME: "time"}
SHORT = {"cadical": "cad", "picosat": "pico", "clasp": "clasp"}
from counter_table import COUNTERS  # noqa: E402

# Corpus families left out of the default set: each has problems that take a
# peer many seconds or time out (measured with cadical and picosat).
CORPUS_SLOW = {"g2sat", "sat09-random", "satrace2015", "sc21", "uf225", "uf250", "uuf250"}


# --- problems -----------------------------------------------------------------


def corpus_problems(selection, root=CORPUS):
    """Problems of the public corpus, by path (never copied). selection:
    'default', 'all', 'none', or a comma list of family names and path
    prefixes such as uf250/uf250-01.cnf."""
    if selection == "none":
        return []
    manifest = os.path.join(root, "manifest.tsv")
    if not os.path.exists(manifest):
        print("warning: no corpus at %s" % root)
        return []
    wanted = None if selection in ("default", "all") else selection.split(",")
    out = []
    with open(manifest) as f:
        rows = list(csv.DictReader(f, delimiter="\t"))
    for row in rows:
        path = row["path"]
        fam = path.split("/")[0]
        if selection == "default" and fam in CORPUS_SLOW:
            continue
        if wanted is not None and not any(w == fam or ("/" in w and path.startswith(w)) for w in wanted):
            continue
        verdict = row["verdict"] if row["verdict"] in ("SAT", "UNSAT") else None
        p = gen.Problem("corpus/" + fam, os.path.basename(path), None, verdict, native=False)
        p.paths["cnf"] = os.path.join(root, path)
        out.append(p)
    if wanted is not None:
        known = {r["path"].split("/")[0] for r in rows}
        for w in wanted:
            if "/" not in w and w not in known:
                sys.exit("unknown corpus family %r; known: %s" % (w, ", ".join(sorted(known))))
    return out


def generated_problems(selection, hard, seed):
    if selection == "none":
        return []
    fams = gen.families(hard)
    names = list(fams) if selection == "all" else selection.split(",")
    out = []
    for name in names:
        if name not in fams:
            sys.exit("unknown family %r; known: %s" % (name, ", ".join(fams)))
        out += fams[name]
    gen.generate(out, os.path.join(TMP, "problems"), seed, log=lambda s: print(s, flush=True))
    return out


def sha1_file(path):
    h = hashlib.sha1()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


# --- tools ------------------------------------------------------------------


def installed_peers(peers):
    """The peers that are installed; the runner installs nothing itself."""
    if shutil.which(TIME) is None:
        sys.exit("%s is needed to measure memory (Debian package %s)" % (TIME, PACKAGES[TIME]))
    found = []
    for p in peers:
        if shutil.which(p):
            found.append(p)
        else:
            print("warning: %s is not installed (Debian package %s); skipping it" % (p, PACKAGES[p]))
    return found


def plot_python():
    """An interpreter that can import matplotlib: this one, else Debian's."""
    probe = ["-c", "import matplotlib"]
    for py in (sys.executable, "/usr/bin/python3"):
        if os.path.exists(py) and subprocess.run([py] + probe, stderr=subprocess.DEVNULL).returncode == 0:
            return py
    return None


# --- running one solver -------------------------------------------------------


class Run:
    """One solver on one problem file."""

    def __init__(self, problem, solver, variant):
        self.problem = problem
        self.solver = solver  # kindsat, cadical, ...
        self.variant = variant  # native or cnf
        self.path = problem.paths[variant]
        self.status = None  # ok, timeout, error
        self.verdict = None  # SAT, UNSAT or None
        self.wall = None
        self.maxrss_kb = None
        self.exit = None
        self.stats = None
        self.model = None
        self.trivial = False
        self.note = ""

    @property
    def label(self):
        # kindsat-cnf only where kindsat also runs the kind-line variant.
        both = self.solver == "kindsat" and self.variant == "cnf" and "native" in self.problem.paths
        return self.solver + ("-cnf" if both else "")

    @property
    def key(self):
        return "%s:%s" % (self.problem.key, self.variant)


def measure(cmd, timeout, out_path):
    """Runs cmd with stdout and stderr to files; returns (exit status or None
    on timeout, wall seconds, peak resident KB).

    Peak memory comes from /usr/bin/time: the rusage of a child forked from
    this interpreter would count the interpreter's own pages."""
    mem_path = out_path + ".mem"
    with open(out_path, "wb") as out, open(out_path + ".err", "wb") as err:
        start = time.perf_counter()
        proc = subprocess.Popen([TIME, "-f", "%M", "-o", mem_path] + cmd, stdout=out, stderr=err,
                                stdin=subprocess.DEVNULL, start_new_session=True)
        # A pidfd turns readable the moment the child ends (Popen.wait with
        # a timeout polls, which rounds short runs up to its sleep steps).
        fd = os.pidfd_open(proc.pid)
        try:
            timed_out = not select.select([fd], [], [], timeout)[0]
        finally:
            os.close(fd)
        if timed_out:
            # The whole group: killing time alone would leave the solver on.
            os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
        wall = time.perf_counter() - start
    kb = None
    if not timed_out:
        with open(mem_path) as f:
            # time notes a signal-terminated child on a line of its own.
            kb = int(f.read().split()[-1])
    if os.path.exists(mem_path):
        os.remove(mem_path)
    return (None if timed_out else proc.returncode), wall, kb


def solver_command(solver, kindsat, path):
    if solver == "kindsat":
        return [kindsat, path]
    return [solver, path]  # each peer with its own default options


def parse_kindsat(run, text, err):
    if run.exit == 20 and "Trivial problem" in text:
        run.verdict, run.trivial = "UNSAT", True
        return
    if run.exit != 0:
        run.status, run.note = "error", (err.strip().splitlines() or ["exit %d" % run.exit])[0]
        return
    lines = text.splitlines()
    stats = {}
    for line in lines:
        m = re.match(r"^(\w+)\s*:\s*(\d+)", line)
        if m and m.group(1) in COUNTERS:
            stats[m.group(1)] = int(m.group(2))
    run.stats = stats
    if "MODEL:" in lines:
        i = lines.index("MODEL:")
        run.model = lines[i + 1] if i + 1 < len(lines) else ""
    tail = [l.strip() for l in lines if l.strip()]
    if tail and tail[-1] in ("SATISFIABLE", "UNSATISFIABLE"):
        run.verdict = "SAT" if tail[-1] == "SATISFIABLE" else "UNSAT"
    else:
        run.status, run.note = "error", "no verdict line"


def parse_peer(run, text, err):
    for line in text.splitlines():
        if line.startswith("s "):
            word = line[2:].strip()
            if word == "SATISFIABLE":
                run.verdict = "SAT"
            elif word == "UNSATISFIABLE":
                run.verdict = "UNSAT"
    if run.verdict is None:
        run.status = "error"
        msg = (err.strip() or text.strip()).splitlines()
        run.note = msg[-1][:80] if msg else "exit %d" % run.exit


def execute(run, kindsat, timeout, checker, retry=False):
    """Runs one solver on one problem; checker is kindsat-check, or None to leave kindsat's
    models unchecked."""
    out_path = os.path.join(TMP, "out", "%s.%s.%s.out" % (run.problem.key.replace("/", "__"), run.variant, run.solver))
    code, run.wall, run.maxrss_kb = measure(solver_command(run.solver, kindsat, run.path), timeout, out_path)
    if code is None:
        run.status = "timeout"
        return run
    run.exit, run.status = code, "ok"
    with open(out_path, errors="replace") as f:
        text = f.read()
    with open(out_path + ".err", errors="replace") as f:
        err = f.read()
    if run.solver == "kindsat":
        parse_kindsat(run, text, err)
        if checker and run.verdict == "SAT" and run.status == "ok":
            check_kindsat_model(run, checker, out_path)
    else:
        parse_peer(run, text, err)
    os.remove(out_path)
    os.remove(out_path + ".err")
    if run.status == "error" and run.solver in PEERS and run.problem.family.startswith("corpus/") and not retry:
        # Some peers reject a corpus file whose p line miscounts; give them
        # a corrected copy outside the project.
        fixed = Run(run.problem, run.solver, run.variant)
        fixed.path = corrected_copy(run.path, kindsat)
        if fixed.path is None:
            return run
        execute(fixed, kindsat, timeout, checker, retry=True)
        fixed.note = ("header corrected; " + fixed.note).rstrip("; ")
        return fixed
    return run


_fixed = {}


def corrected_copy(path, kindsat):
    """The problem as kindsat-cnf writes it (the same clauses under a p line that counts
    them), or None without kindsat-cnf."""
    if path not in _fixed:
        cnf = kindsat_tool(kindsat, "kindsat-cnf")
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


def check_kindsat_model(run, checker, report_path):
    """kindsat-check reads the problem and the report as kindsat does."""
    p = subprocess.run([checker, run.path, report_path], capture_output=True, text=True)
    if p.returncode != 0:
        said = (p.stdout.strip() or p.stderr.strip() or "exit %d" % p.returncode).splitlines()[0]
        run.status, run.note = "badmodel", "fails kindsat-check: " + said[:200]


# --- reporting ----------------------------------------------------------------


def fmt_time(t):
    return "%.3fs" % t if t < 10 else "%.1fs" % t


def fmt_mem(kb):
    return "%dM" % round(kb / 1024) if kb >= 1024 else "%dK" % kb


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
    return "%s %s %s" % (v, fmt_time(run.wall), fmt_mem(run.maxrss_kb))


def finished(run):
    return run is not None and run.status == "ok" and run.verdict is not None


def ratio(a, b):
    if finished(a) and finished(b) and b.wall > 0:
        return a.wall / b.wall
    return None


def geomean(xs):
    xs = [x for x in xs if x is not None and x > 0]
    return math.exp(sum(math.log(x) for x in xs) / len(xs)) if xs else None


def fmt_ratio(r):
    return "-" if r is None else ("%.2f" % r if r < 100 else "%.0f" % r)


def suspicious(runs, expected):
    """Why a problem's results are suspicious: verdicts that disagree with
    each other or with the known answer, and models that do not check."""
    issues = []
    verdicts = {r.label: r.verdict for r in runs if r.verdict and r.status in ("ok", "badmodel")}
    if expected:
        wrong = [l for l, v in verdicts.items() if v != expected]
        if wrong:
            issues.append("expected %s, got %s" % (expected, ", ".join("%s=%s" % (l, verdicts[l]) for l in wrong)))
    elif len(set(verdicts.values())) > 1:
        issues.append("verdicts disagree: " + ", ".join("%s=%s" % kv for kv in sorted(verdicts.items())))
    for r in runs:
        if r.status == "badmodel":
            issues.append("%s model %s" % (r.label, r.note))
    return issues


ORDER = ["kindsat", "kindsat-cnf"] + PEERS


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
        peers = [l for l in cols if l in PEERS]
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
            + "; ".join("%s solved %d in %s" % (l, row["solved_" + l], fmt_time(row["time_" + l])) for l in cols))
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
        done = [by[l] for by in rows if finished(by.get(l))]
        row["solved_" + l] = len(done)
        row["time_" + l] = sum(r.wall for r in done)
    for k in ("kindsat", "kindsat-cnf"):
        if k not in all_labels:
            continue
        for pe in peers:
            rs = [ratio(by.get(k), by.get(pe)) for by in rows]
            rs = [r for r in rs if r is not None]
            row["gm_%s_%s" % (k, pe)] = geomean(rs)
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
    peers = [p for p in PEERS if any(("time_" + p) in row for row in summary)]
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
            cells += [fmt_time(row["time_" + p]) for p in peers]
        lines.append("| " + " | ".join(cells) + " |")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def machine():
    cpu = platform.processor()
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return "%s, %d cores, %s" % (cpu, os.cpu_count(), datetime.date.today().isoformat())


# --- record and check -------------------------------------------------------


def model_digest(model):
    # Long model lines are kept as a digest so the record stays small.
    if model is None or len(model) <= 4096:
        return model
    return "sha256:%s:%d" % (hashlib.sha256(model.encode()).hexdigest(), len(model))


def behaviour(run):
    return {"sha1": run.problem.sha1[run.variant], "verdict": run.verdict, "trivial": run.trivial,
            "stats": run.stats, "model": model_digest(run.model)}


def compare(rec, now):
    diffs = []
    if rec["sha1"] != now["sha1"]:
        diffs.append("problem file changed (generator or corpus differs)")
    for field in ("verdict", "trivial", "model"):
        if rec[field] != now[field]:
            diffs.append("%s differs" % field if field == "model" else "%s %r -> %r" % (field, rec[field], now[field]))
    a, b = rec["stats"] or {}, now["stats"] or {}
    for c in COUNTERS:
        if a.get(c) != b.get(c):
            diffs.append("%s %s -> %s" % (c, a.get(c), b.get(c)))
    return diffs


def check_against(record, kruns, out):
    """Returns the number of failures."""
    now = {r.key: r for r in kruns}
    fails = 0
    same = 0
    for key, rec in sorted(record["runs"].items()):
        r = now.get(key)
        if r is None:
            out("!!! %s: recorded but not run now" % key)
            fails += 1
        elif not finished(r) and r.status != "badmodel":
            out("!!! %s: recorded but now %s %s" % (key, r.status, r.note))
            fails += 1
        else:
            diffs = compare(rec, behaviour(r))
            if diffs:
                out("!!! %s: %s" % (key, "; ".join(diffs)))
                fails += 1
            else:
                same += 1
    extra = [k for k, r in now.items() if k not in record["runs"] and finished(r)]
    if extra:
        out("note: %d runs finished now that were not recorded (not compared), e.g. %s" % (len(extra), extra[0]))
    out("check: %d identical, %d different" % (same, fails))
    return fails


# --- main -------------------------------------------------------------------


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--families", help="generated families, comma list, 'all' or 'none' (default all)")
    ap.add_argument("--corpus", help="corpus families or path prefixes, comma list; 'default' (the quick ones), 'all' or 'none'")
    ap.add_argument("--corpus-dir", default=CORPUS)
    ap.add_argument("--hard", action="store_true", help="add the larger sizes of the generated families")
    ap.add_argument("--seed", type=int, help="base seed of the generators (default 1)")
    ap.add_argument("--timeout", type=float, default=30, help="seconds per run on generated problems (default 30)")
    ap.add_argument("--corpus-timeout", type=float, default=10, help="seconds per run on corpus problems (default 10)")
    ap.add_argument("--kindsat", default=os.path.join(ROOT, "build", "kindsat"), help="path of the kindsat binary (default build/kindsat)")
    ap.add_argument("--solvers", help="comma list out of kindsat,%s (default all; kindsat alone with --record/--check)" % ",".join(PEERS))
    ap.add_argument("--jobs", type=int, default=1, help="runs at once (default 1: parallel runs disturb the timings)")
    ap.add_argument("--no-model-check", action="store_true", help="skip checking kindsat's models")
    ap.add_argument("--no-plot", action="store_true")
    ap.add_argument("--out", default=os.path.join(RESULTS, "latest"), help="prefix of the CSV and PNG files (default bench/results/latest)")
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
        solvers = ["kindsat"] if (args.record or args.check) else ["kindsat"] + PEERS
    for s in solvers:
        if s not in ["kindsat"] + PEERS:
            sys.exit("unknown solver %r" % s)

    kindsat = os.path.abspath(args.kindsat)
    if "kindsat" in solvers and not os.access(kindsat, os.X_OK):
        if args.record or args.check:
            sys.exit("kindsat not found at %s (build it, or pass --kindsat PATH)" % kindsat)
        print("warning: kindsat not found at %s; running the peers only" % kindsat)
        solvers.remove("kindsat")
    peers = installed_peers([s for s in solvers if s in PEERS])
    solvers = [s for s in solvers if s == "kindsat"] + peers

    print("machine: %s" % machine())
    problems = generated_problems(args.families, args.hard, args.seed)
    n_generated = len(problems)
    problems += corpus_problems(args.corpus, args.corpus_dir)
    if not problems:
        sys.exit("no problems selected")
    os.makedirs(os.path.join(TMP, "out"), exist_ok=True)
    for p in problems:
        p.sha1 = {v: sha1_file(path) for v, path in p.paths.items()}

    runs = []
    for i, p in enumerate(problems):
        timeout = args.timeout if i < n_generated else args.corpus_timeout
        for s in solvers:
            variants = ["native", "cnf"] if s == "kindsat" else ["cnf"]
            for v in variants:
                if v in p.paths:
                    runs.append((Run(p, s, v), timeout))
    print("%d problems, %d runs, solvers: %s" % (len(problems), len(runs), ", ".join(solvers)), flush=True)

    checker = None
    if "kindsat" in solvers and not args.no_model_check:
        checker = kindsat_tool(kindsat, "kindsat-check")
        if checker is None:
            sys.exit("kindsat-check not found beside %s or in its tools/ (build it, or pass --no-model-check)" % kindsat)
    t0 = time.time()
    done = 0

    def one(item):
        return execute(item[0], kindsat, item[1], checker)

    results = []
    with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
        for r in pool.map(one, runs):
            results.append(r)
            done += 1
            if done % 25 == 0 or r.wall > 5:
                print("  [%d/%d, %.0fs] %s %s: %s" % (done, len(runs), time.time() - t0, r.label, r.problem.key, cell(r)), flush=True)

    runs = results
    runs_by_problem = {p.key: [] for p in problems}
    for r in runs:
        runs_by_problem[r.problem.key].append(r)

    # Labels by peer for problems whose verdict is not known by construction.
    labels = {}
    for p in problems:
        if p.expected is None:
            vs = {r.verdict for r in runs_by_problem[p.key] if r.solver in PEERS and finished(r)}
            if len(vs) == 1:
                labels[p.key] = vs.pop()

    print()
    issues, summary = report(problems, runs_by_problem, labels, print)
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    csv_path, sum_path, png_path = args.out + ".csv", args.out + "-summary.csv", args.out + ".png"
    write_csv(csv_path, problems, runs_by_problem, labels)
    write_summary_csv(sum_path, summary)
    write_markdown(args.out + "-summary.md", summary, "Machine: %s. Ratios: geometric mean of kindsat's wall time over "
                   "the peer's, on the problems both finished." % machine())
    print("wrote %s, %s and %s-summary.md" % (csv_path, sum_path, args.out))
    if not args.no_plot:
        py = plot_python()
        if py is None:
            print("warning: no matplotlib (Debian package python3-matplotlib); no plot")
        elif subprocess.run([py, os.path.join(HERE, "plot.py"), csv_path, png_path, machine()]).returncode == 0:
            print("wrote %s" % png_path)

    status = 0
    kruns = [r for r in runs if r.solver == "kindsat"]
    if args.record:
        data = {"selection": {"families": args.families, "corpus": args.corpus, "hard": args.hard, "seed": args.seed},
                "kindsat": kindsat, "date": datetime.datetime.now().isoformat(timespec="seconds"),
                "runs": {r.key: behaviour(r) for r in kruns if finished(r)}}
        with open(args.record, "w") as f:
            json.dump(data, f, indent=1, sort_keys=True)
        print("recorded %d of %d kindsat runs in %s" % (len(data["runs"]), len(kruns), args.record))
    if args.check:
        if check_against(record, kruns, print):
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
