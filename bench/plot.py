"""Plots a runner CSV: python3 bench/plot.py RUNS.csv OUT.png [TITLE]

Left: per family, the geometric mean of kindsat's time over each other
solver's (both kindsat variants), over the problems both finished; without
kindsat, the geometric mean time of each solver over the problems all of them
finished. Right: one point per problem and solver, kindsat's time (cadical's
without kindsat) against the other solver's.

Runs under whatever interpreter has matplotlib (the runner finds one).
"""

import csv
import sys
from collections import defaultdict

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

from families import ORDER  # noqa: E402
from runner import geomean  # noqa: E402

COLORS = {"kindsat": "tab:blue", "kindsat-cnf": "tab:cyan", "cadical": "tab:green", "picosat": "tab:red",
          "clasp": "tab:purple", "kissat": "tab:orange"}


def gmean(xs):
    g = geomean(xs)
    return float("nan") if g is None else g


def main():
    src, dst = sys.argv[1], sys.argv[2]
    title = sys.argv[3] if len(sys.argv) > 3 else ""
    with open(src) as f:
        rows = list(csv.DictReader(f))
    solvers = sorted({r["solver"] for r in rows}, key=ORDER.index)
    families = []
    by_problem = defaultdict(dict)  # (family, problem) -> solver -> time
    for r in rows:
        if r["family"] not in families:
            families.append(r["family"])
        if r["status"] == "ok" and r["verdict"]:
            by_problem[(r["family"], r["problem"])][r["solver"]] = max(float(r["wall_s"]), 1e-4)

    fig, (ax1, ax2) = plt.subplots(1, 2, figsize=(16, 6.5), gridspec_kw={"width_ratios": [2, 1]})
    # kindsat against each peer; with no peer in the run, the times themselves.
    pairs = [(k, p) for k in ("kindsat", "kindsat-cnf") if k in solvers for p in solvers if not p.startswith("kindsat")]
    if pairs:
        width = 0.8 / len(pairs)
        for i, (k, p) in enumerate(pairs):
            ys = []
            for fam in families:
                rs = [d[k] / d[p] for (f, _), d in by_problem.items() if f == fam and k in d and p in d]
                ys.append(gmean(rs))
            ax1.bar([x + i * width for x in range(len(families))], ys, width, color=COLORS[p],
                    alpha=1.0 if k == "kindsat" else 0.45, label="%s / %s" % (k, p))
        ax1.axhline(1, color="black", linewidth=0.8)
        ax1.set_ylabel("geometric mean time ratio (below 1: kindsat faster)")
    else:
        width = 0.8 / max(1, len(solvers))
        for i, s in enumerate(solvers):
            ys = []
            for fam in families:
                common = [d for (f, _), d in by_problem.items() if f == fam and all(x in d for x in solvers)]
                ys.append(gmean([d[s] for d in common]))
            ax1.bar([x + i * width for x in range(len(families))], ys, width, color=COLORS[s], label=s)
        ax1.set_ylabel("geometric mean wall time (s), problems all solved")
    ax1.set_yscale("log")
    ax1.set_xticks([x + 0.4 - width / 2 for x in range(len(families))])
    ax1.set_xticklabels(families, rotation=60, ha="right", fontsize=8)
    ax1.legend(fontsize=8, ncol=3, loc="lower left", bbox_to_anchor=(0, 1.0))
    ax1.grid(axis="y", alpha=0.3)

    ref = "kindsat" if "kindsat" in solvers else solvers[0]
    lo, hi = 1e-3, 1e-3
    for s in solvers:
        if s == ref:
            continue
        pts = [(d[s], d[ref]) for d in by_problem.values() if ref in d and s in d]
        if pts:
            xs, ys = zip(*pts)
            ax2.scatter(xs, ys, s=10, alpha=0.6, color=COLORS[s], label=s)
            lo, hi = min(lo, *xs, *ys), max(hi, *xs, *ys)
    ax2.plot([lo, hi], [lo, hi], color="grey", linewidth=0.8)
    ax2.set_xscale("log")
    ax2.set_yscale("log")
    ax2.set_xlabel("other solver wall time (s)")
    ax2.set_ylabel("%s wall time (s)" % ref)
    ax2.set_title("one point per problem; above the line: %s slower" % ref, fontsize=9)
    ax2.legend(fontsize=8)
    ax2.grid(alpha=0.3)
    fig.suptitle(title)
    fig.tight_layout()
    fig.savefig(dst, dpi=110)


if __name__ == "__main__":
    main()
