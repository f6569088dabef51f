"""Running solvers for the bench studies: one run of a command under a time limit with its
wall time, CPU time and peak memory; kindsat's report read into its behaviour (counters, model,
verdict) and its models checked with kindsat-check; the peers found where installed; verdicts
compared; PAR-2 and the geometric mean; and the run of a set study (solvers side by side on a
set of problems, one CSV row a run, the PAR-2 tables).
"""

import concurrent.futures
import csv
import datetime
import hashlib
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
ROOT = os.path.dirname(HERE)
RESULTS = os.path.join(HERE, "results")
TMP = os.path.join(RESULTS, "tmp")
TIME = "/usr/bin/time"
KINDSAT = os.path.join(ROOT, "build", "kindsat")

PEERS = ["cadical", "picosat", "clasp", "kissat"]
# Debian package of each tool the kit may need; kissat is built by hand (see README.md).
PACKAGES = {"cadical": "cadical", "picosat": "picosat", "clasp": "clasp", TIME: "time"}
# The peers' own options, else their defaults.
PEER_OPTIONS = {"cadical": ["-q"], "kissat": ["-q"]}

# The labels of kindsat's report counters, in report order, read from the counter table (its
# rows of both searches) so that the kit names the counters the program prints.
with open(os.path.join(ROOT, "include", "kindsat", "counters.h")) as _f:
    COUNTERS = re.findall(r'^\s*X\(\w+, "([^"]+)", \w+, both\)', _f.read(), re.M)

WORDS = {"SATISFIABLE": "SAT", "UNSATISFIABLE": "UNSAT"}


# --- tools ----------------------------------------------------------------------------------


def kindsat_tool(kindsat, name):
    """The path of a tool built or installed with kindsat (kindsat-check, kindsat-cnf): beside
    the binary, or in tools/ of its build folder; None when there is none."""
    here = os.path.dirname(os.path.abspath(kindsat))
    for path in (os.path.join(here, name), os.path.join(here, "tools", name)):
        if os.access(path, os.X_OK):
            return path
    return None


def find_peer(name, path=None):
    """The peer's program: the path given, for kissat the KISSAT setting, else PATH; None when
    there is none. The kit installs nothing."""
    path = path or (os.environ.get("KISSAT") if name == "kissat" else None) or shutil.which(name)
    return path if path and os.access(path, os.X_OK) else None


def peer_command(program, name, path):
    return [program] + PEER_OPTIONS.get(name, []) + [path]


def need_time():
    if shutil.which(TIME) is None:
        sys.exit("%s is needed to measure memory (Debian package %s)" % (TIME, PACKAGES[TIME]))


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


def plot_python():
    """An interpreter that can import matplotlib: this one, else Debian's."""
    probe = ["-c", "import matplotlib"]
    for py in (sys.executable, "/usr/bin/python3"):
        if os.path.exists(py) and subprocess.run([py] + probe, stderr=subprocess.DEVNULL).returncode == 0:
            return py
    return None


# --- one run ----------------------------------------------------------------------------------


def measure(cmd, timeout, out_path):
    """Runs cmd with stdout to out_path and stderr to out_path.err; returns (exit status, or
    None on timeout, wall seconds, CPU seconds, peak resident KB).

    CPU time and peak memory come from /usr/bin/time: the rusage of a child forked from this
    interpreter would count the interpreter's own pages."""
    mem_path = out_path + ".mem"
    with open(out_path, "wb") as out, open(out_path + ".err", "wb") as err:
        start = time.perf_counter()
        proc = subprocess.Popen([TIME, "-f", "%M %U %S", "-o", mem_path] + cmd, stdout=out, stderr=err,
                                stdin=subprocess.DEVNULL, start_new_session=True)
        # A pidfd turns readable the moment the child ends (Popen.wait with a timeout polls,
        # which rounds short runs up to its sleep steps).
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
    kb = cpu = None
    if not timed_out:
        with open(mem_path) as f:
            # time notes a signal-terminated child on a line of its own, before this one.
            kb, user, system = f.read().splitlines()[-1].split()
        kb, cpu = int(kb), float(user) + float(system)
    if os.path.exists(mem_path):
        os.remove(mem_path)
    return (None if timed_out else proc.returncode), wall, cpu, kb


def behaviour(text):
    """kindsat's behaviour from its report: the counters, the model line and the verdict (the
    whole text where there is no verdict), the portfolio's line after a run with --threads, and
    the CPU time it reports."""
    entry, cpu = {}, None
    lines = text.splitlines()
    for k, line in enumerate(lines):
        m = re.match(r"(\w+)\s+: (\d+)", line)
        if m and m.group(1) in COUNTERS:
            entry[m.group(1)] = int(m.group(2))
        elif line.startswith("CPU time"):
            cpu = float(line.split(":")[1].split()[0])
        elif line == "MODEL:" and k + 1 < len(lines):
            model = lines[k + 1]
            # Long model lines are kept as a digest, so that a record stays small.
            entry["model"] = model if len(model) <= 4096 else "sha256 " + hashlib.sha256(model.encode()).hexdigest()
        elif line in WORDS:
            entry["verdict"] = line
        elif line.startswith("portfolio "):
            entry["portfolio"] = line.split(":", 1)[1].strip()
    if "verdict" not in entry:
        entry["output"] = text  # errors: the whole text is the result
    return entry, cpu


class Result:
    """One run: status ok, timeout, error, badmodel or wrong; verdict SAT, UNSAT or None;
    behaviour and reported_cpu for kindsat."""

    def __init__(self):
        self.status = "ok"
        self.verdict = None
        self.wall = self.cpu = self.maxrss_kb = None
        self.behaviour = self.reported_cpu = None
        self.note = ""

    @property
    def finished(self):
        return self.status == "ok" and self.verdict is not None


def solve(cmd, timeout, kindsat=False, checker=None, problem=None):
    """Runs a solver (kindsat when kindsat is set, else a peer that prints an s line) once;
    checker is kindsat-check, which reads the problem and kindsat's report (or a peer's s and v
    lines) as kindsat does, or None to leave the models unchecked."""
    os.makedirs(os.path.join(TMP, "out"), exist_ok=True)
    fd, out_path = tempfile.mkstemp(suffix=".out", dir=os.path.join(TMP, "out"))
    os.close(fd)
    r = Result()
    try:
        code, r.wall, r.cpu, r.maxrss_kb = measure(cmd, timeout, out_path)
        if code is None:
            r.status = "timeout"
            return r
        with open(out_path, errors="replace") as f:
            text = f.read()
        with open(out_path + ".err", errors="replace") as f:
            err = f.read().strip()
        if kindsat:
            r.behaviour, r.reported_cpu = behaviour(text)
            r.verdict = WORDS.get(r.behaviour.get("verdict"))
            # Exit 20 with a verdict: a trivial problem, answered before the search.
            if code not in (0, 20) or code == 20 and r.verdict != "UNSAT":
                r.status, r.note = "error", (err.splitlines() or ["exit %d" % code])[0]
            elif r.verdict is None:
                r.status, r.note = "error", "no verdict line"
        else:
            words = [WORDS[l[2:].strip()] for l in text.splitlines() if l.startswith("s ") and l[2:].strip() in WORDS]
            r.verdict = words[-1] if words else None
            if r.verdict is None:
                msg = (err or text.strip()).splitlines()
                r.status, r.note = "error", msg[-1][:80] if msg else "exit %d" % code
        if r.status == "ok" and checker and r.verdict == "SAT":
            check = subprocess.run([checker, problem, out_path], capture_output=True, text=True)
            if check.returncode != 0:
                said = (check.stdout.strip() or check.stderr.strip() or "exit %d" % check.returncode).splitlines()[0]
                r.status, r.note = "badmodel", "fails kindsat-check: " + said[:200]
        return r
    finally:
        for suffix in ("", ".err"):
            if os.path.exists(out_path + suffix):
                os.remove(out_path + suffix)


def solve_mallob(mallob, processes, threads, path, timeout, checker, kind_lines="native"):
    """One run of Mallob with kindsat (integrations/mallob/solve.sh, Mallob's folder built by
    build.sh) with processes x threads solvers, each reading the kind lines itself (kind_lines
    native) or Mallob's CNF translation (cnf); the model checked as solve() checks one. Mallob
    stops itself at the limit: a run without an answer by then is a timeout."""
    solve_sh = os.path.join(ROOT, "integrations", "mallob", "solve.sh")
    os.environ["KINDSAT_KIND_LINES"] = kind_lines
    # A few seconds past the limit cover Mallob's start and end.
    r = solve([solve_sh, mallob, str(processes), path, "-t=%d" % threads, "-T=%g" % timeout], timeout + 10,
              False, checker, path)
    if r.status in ("ok", "error") and r.wall >= timeout and (r.verdict is None or r.wall > timeout):
        r.status, r.verdict = "timeout", None
    return r


def wrong(verdicts, expected):
    """The names whose verdict is wrong, out of {name: verdict}: those that differ from the
    expected verdict, else all of them when they disagree with each other."""
    if expected:
        return [n for n, v in verdicts.items() if v != expected]
    return list(verdicts) if len(set(verdicts.values())) > 1 else []


# --- figures ----------------------------------------------------------------------------------


def geomean(xs):
    xs = [x for x in xs if x is not None and x > 0]
    return math.exp(sum(math.log(x) for x in xs) / len(xs)) if xs else None


def par2(row, timeout):
    """A run's PAR-2 time: its wall time when it finished, else twice the limit; floored at
    10 ms so that a ratio of start-up times says nothing much."""
    return max(float(row["wall_s"]) if row["status"] == "ok" else 2 * timeout, 0.01)


def fmt_time(t):
    return "%.3fs" % t if t < 10 else "%.1fs" % t


def fmt_mem(kb):
    return "%dM" % round(kb / 1024) if kb >= 1024 else "%dK" % kb


def fmt_gm(x):
    return "%.2f" % (float("nan") if x is None else x)


# --- behaviour records --------------------------------------------------------------------


def compare(record, now, out=print):
    """Prints every run of now ({name: behaviour}) that differs from the record, and the
    count as recorded; returns the number that differ."""
    bad = 0
    for name, entry in now.items():
        want = record.get(name) or {}
        if entry != want:
            bad += 1
            diffs = []
            for k in sorted(set(entry) | set(want)):
                a, b = want.get(k), entry.get(k)
                if a != b:
                    diffs.append("%s %s -> %s" % (k, a, b) if isinstance(a, int) and isinstance(b, int) else k)
            out("DIFFERS %s: %s" % (name, ", ".join(diffs)))
    out("%d of %d problems as recorded" % (len(now) - bad, len(now)))
    return bad


# --- set studies ------------------------------------------------------------------------------


def add_solver_arguments(ap, timeout):
    """The options that name the solvers and bound their runs, shared by the set studies."""
    ap.add_argument("--kindsat", default=KINDSAT)
    ap.add_argument("--kindsat-check")
    ap.add_argument("--kissat", default=find_peer("kissat"))
    ap.add_argument("--cadical", default=find_peer("cadical"))
    ap.add_argument("--timeout", type=float, default=timeout)
    ap.add_argument("--jobs", type=int, default=4)


def programs(args):
    """The programs the options name; exits when the model checker is missing."""
    need_time()
    paths = {"kindsat": args.kindsat, "kissat": args.kissat, "cadical": args.cadical,
             "kindsat-check": args.kindsat_check or kindsat_tool(args.kindsat, "kindsat-check")}
    if paths["kindsat-check"] is None:
        sys.exit("kindsat-check not found beside %s or in its tools/" % args.kindsat)
    for s in ("kissat", "cadical"):
        if not paths[s]:
            print("warning: %s not found; left out" % s)
    return paths


def run_set(todo, command, timeout, checker, jobs, line):
    """Solves every (solver, problem) pair of todo on jobs threads, printing a line per run;
    command(solver, problem) gives (cmd, path, whether it is kindsat). Returns one row a run;
    a verdict other than the known one, or without one that differs from another solver's,
    has status wrong."""
    def one(item):
        solver, p = item
        cmd, path, kindsat = command(solver, p)
        r = solve(cmd, timeout, kindsat, checker if kindsat else None, path)
        return {"family": p.family.removeprefix("corpus/"), "problem": p.name, "solver": solver,
                "wall_s": "%.3f" % r.wall, "maxrss_kb": r.maxrss_kb or "", "verdict": r.verdict or "",
                "status": r.status, "expected": p.expected or ""}

    rows = []
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for row in pool.map(one, todo):
            print(line % (row["family"], row["problem"][:40], row["solver"], row["wall_s"], row["status"]), flush=True)
            rows.append(row)
    runs = {}
    for r in rows:
        if r["verdict"] and r["status"] in ("ok", "badmodel"):
            runs.setdefault((r["family"], r["problem"], r["expected"]), []).append(r)
    for (_, _, expected), rs in runs.items():
        bad = wrong({i: r["verdict"] for i, r in enumerate(rs)}, expected)
        for i in bad:
            rs[i]["status"] = "wrong"
    return rows


def par2_tables(rows, solvers, timeout):
    """The set study's summary in Markdown: per solver the problems solved, PAR-2 total and
    geometric mean, and the geometric mean of its PAR-2 ratio to kissat and cadical; then per
    family the solved counts and the PAR-2 totals."""
    by = {}
    for r in rows:
        by.setdefault(r["solver"], {})[(r["family"], r["problem"])] = par2(r, timeout)
    problems_all = sorted({(r["family"], r["problem"]) for r in rows})
    lines = ["| solver | solved (of %d) | PAR-2 total (s) | PAR-2 geometric mean (s) | "
             "geometric-mean ratio to kissat | to cadical |" % len(problems_all),
             "|---|---:|---:|---:|---:|---:|"]
    for s in solvers:
        solved = sum(1 for r in rows if r["solver"] == s and r["status"] == "ok")
        ts = [by[s][p] for p in problems_all]
        ratio = [geomean([by[s][p] / by[peer][p] for p in problems_all]) if peer in by else None
                 for peer in ("kissat", "cadical")]
        lines.append("| %s | %d | %.1f | %.2f | %s | %s |" % (s, solved, sum(ts), geomean(ts), fmt_gm(ratio[0]), fmt_gm(ratio[1])))
    lines += ["", "| family | problems | " + " | ".join("%s solved" % s for s in solvers) + " | "
              + " | ".join("%s PAR-2 (s)" % s for s in solvers) + " |",
              "|---|---:|" + "---:|" * (2 * len(solvers))]
    for fam in sorted({p[0] for p in problems_all}):
        ps = [p for p in problems_all if p[0] == fam]
        solved = [sum(1 for r in rows if r["solver"] == s and r["family"] == fam and r["status"] == "ok") for s in solvers]
        totals = [sum(by[s][p] for p in ps) for s in solvers]
        lines.append("| %s | %d | %s | %s |" % (fam, len(ps), " | ".join(map(str, solved)), " | ".join("%.1f" % x for x in totals)))
    return "\n".join(lines) + "\n"


def better_peer_ratio(rows, timeout, solver="modern"):
    """The geometric mean over the problems of solver's PAR-2 over the better of kissat and
    cadical; None without either."""
    times = {(r["solver"], r["family"], r["problem"]): par2(r, timeout) for r in rows}
    keys = sorted({(r["family"], r["problem"]) for r in rows})
    peers = [s for s in ("kissat", "cadical") if any((s,) + k in times for k in keys)]
    if not peers:
        return None
    return geomean([times[(solver,) + k] / min(times[(s,) + k] for s in peers if (s,) + k in times) for k in keys])


def cactus(rows, solvers, dst, title):
    py = plot_python()
    if py is None:
        print("warning: no matplotlib (Debian package python3-matplotlib); no plot")
        return
    series = {s: sorted(float(r["wall_s"]) for r in rows if r["solver"] == s and r["status"] == "ok") for s in solvers}
    script = (
        "import matplotlib; matplotlib.use('Agg'); import matplotlib.pyplot as plt\n"
        "series = %r\n"
        "fig, ax = plt.subplots(figsize=(8, 5))\n"
        "for s, ts in series.items(): ax.step(ts, range(1, len(ts) + 1), where='post', label=s)\n"
        "ax.set_xscale('log'); ax.set_xlabel('time limit per problem (s)'); ax.set_ylabel('problems solved')\n"
        "ax.set_title(%r); ax.legend(); ax.grid(alpha=0.3); fig.tight_layout(); fig.savefig(%r, dpi=110)\n"
    ) % (series, title, dst)
    subprocess.run([py, "-c", script], check=True)


def write_results(rows, out, text):
    """Writes the runs as OUT.csv and the summary text as OUT-summary.md, prints the summary and
    every wrong verdict or bad model; the exit code is 1 when there is one."""
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out + ".csv", "w", newline="") as f:
        w = csv.DictWriter(f, fieldnames=list(rows[0]))
        w.writeheader()
        w.writerows(rows)
    with open(out + "-summary.md", "w") as f:
        f.write(text)
    print(text)
    bad = [r for r in rows if r["status"] in ("wrong", "badmodel")]
    for r in bad:
        print("%s: %s %s on %s/%s" % (r["status"].upper(), r["solver"], r["verdict"], r["family"], r["problem"]))
    return 1 if bad else 0
