"""Parse throughput: MB/s of reading and solving large easy CNF files.

    python3 bench/parse_speed.py [--kindsat PATH] [--solvers kindsat,cadical] [--repeat 3]

The files are the 'large' family of the generators (about a million clauses
each, solved by propagation alone), so nearly all of the time is reading.
Reports the best wall time of --repeat runs per solver and file.
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen  # noqa: E402
import run  # noqa: E402


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--kindsat", default=os.path.join(run.ROOT, "build", "kindsat"))
    ap.add_argument("--solvers", default="kindsat,cadical")
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("--timeout", type=float, default=60)
    args = ap.parse_args()
    kindsat = os.path.abspath(args.kindsat)
    solvers = args.solvers.split(",")
    if "kindsat" in solvers and not os.access(kindsat, os.X_OK):
        print("warning: kindsat not found at %s; skipping it" % kindsat)
        solvers.remove("kindsat")
    solvers = [s for s in solvers if s == "kindsat"] + run.ensure_tools([s for s in solvers if s != "kindsat"])
    problems = run.generated_problems("large", False, 1)
    os.makedirs(os.path.join(run.TMP, "out"), exist_ok=True)
    print("machine: %s" % run.machine())
    print("%-12s %-10s %8s %9s %9s %8s %s" % ("problem", "solver", "MB", "best s", "MB/s", "peak", "verdict"))
    failed = False
    for p in problems:
        mb = os.path.getsize(p.paths["cnf"]) / 1e6
        for s in solvers:
            best = None
            for _ in range(args.repeat):
                r = run.execute(run.Run(p, s, "cnf"), kindsat, args.timeout, check_models=False)
                if not run.finished(r):
                    break
                if best is None or r.wall < best.wall:
                    best = r
            if best is None:
                print("%-12s %-10s %8.1f  %s %s" % (p.name, s, mb, r.status, r.note))
                failed = True
                continue
            if best.verdict != p.expected:
                failed = True
            print("%-12s %-10s %8.1f %9.3f %9.1f %8s %s" % (p.name, s, mb, best.wall, mb / best.wall,
                                                            run.fmt_mem(best.maxrss_kb), best.verdict))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
