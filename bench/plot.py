"""Plots a runner CSV: python3 bench/plot.py RUNS.csv OUT.png [TITLE]

Left: geometric mean wall time per family and solver (finished runs only).
Right: each problem's time for kindsat (or cadical when kindsat did not run)
against each other solver's; points under the diagonal are problems where
the solver on the x axis is slower.

Runs under whatever interpreter has matplotlib (the runner finds one).
"""

import csv
import math
import sys
from collections import defaultdict

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

ORDER = ["kindsat", "kindsat-cnf", "cadical", "picosat", "clasp"]


def main():
    src, dst = sys.argv[1], sys.argv[2]
    title = sys.argv[3] if len(sys.argv) > 3 else ""
    with open(src) as f:
        rows = [r for r in csv.DictReader(f)]
    solvers = sorted({r["solver"] for r in rows}, key=ORDER.index)
    families = []
    times = defaultdict(list)  # (family, solver) -> times
    by_problem = defaultdict(dict)  # (family, problem) -> solver -> time
    for r in rows:
        if r["family"] not in families:
            families.append(r["family"])
        if r["status"] == "ok" and r["verdict"]:
            t = max(float(r["wall_s"]), 1e-4)
            times[(r["family"], r["solver"])].append(t)
            by_problem[(r["family"], r["problem"])][r["solver"]] = t

    fig, (ax1, ax2) = plt.subplots(1, 2, figsize=(16, 6.5), gridspec_kw={"width_ratios": [2, 1]})
    width = 0.8 / max(1, len(solvers))
    for i, s in enumerate(solvers):
        ys = []
        for fam in families:
            ts = times.get((fam, s))
            ys.append(math.exp(sum(map(math.log, ts)) / len(ts)) if ts else 0)
        ax1.bar([x + i * width for x in range(len(families))], ys, width, label=s)
    ax1.set_yscale("log")
    ax1.set_xticks([x + 0.4 - width / 2 for x in range(len(families))])
    ax1.set_xticklabels(families, rotation=60, ha="right", fontsize=8)
    ax1.set_ylabel("geometric mean wall time (s)")
    ax1.legend()
    ax1.grid(axis="y", alpha=0.3)

    ref = "kindsat" if "kindsat" in solvers else solvers[0]
    lo, hi = 1e-3, 1e-3
    for s in solvers:
        if s == ref:
            continue
        xs, ys = [], []
        for d in by_problem.values():
            if ref in d and s in d:
                xs.append(d[s])
                ys.append(d[ref])
        if xs:
            ax2.scatter(xs, ys, s=10, alpha=0.6, label=s)
            lo, hi = min(lo, *xs, *ys), max(hi, *xs, *ys)
    ax2.plot([lo, hi], [lo, hi], color="grey", linewidth=0.8)
    ax2.set_xscale("log")
    ax2.set_yscale("log")
    ax2.set_xlabel("other solver wall time (s)")
    ax2.set_ylabel("%s wall time (s)" % ref)
    ax2.legend()
    ax2.grid(alpha=0.3)
    fig.suptitle(title)
    fig.tight_layout()
    fig.savefig(dst, dpi=110)


if __name__ == "__main__":
    main()
