"""Parse throughput: MB/s of reading and solving large easy CNF files.

    python3 bench/parse_speed.py [--kindsat PATH] [--solvers kindsat,cadical] [--repeat 3]
                                 [--timeout S]

The files are the 'large' family of the generators (about a million clauses each, solved by
propagation alone), so nearly all of the time is reading. Reports the best wall time of
--repeat runs per solver and file.
"""

import argparse
import os
import sys

import problems
import runner


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--kindsat", default=runner.KINDSAT)
    ap.add_argument("--solvers", default="kindsat,cadical")
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("--timeout", type=float, default=60)
    args = ap.parse_args()
    runner.need_time()
    program = {s: os.path.abspath(args.kindsat) if s == "kindsat" else runner.find_peer(s) for s in args.solvers.split(",")}
    for s, path in list(program.items()):
        if not path or not os.access(path, os.X_OK):
            print("warning: %s not found; skipping it" % s)
            del program[s]
    made = problems.generate(problems.families()["large"], os.path.join(runner.TMP, "problems"))
    print("machine: %s" % runner.machine())
    print("%-12s %-10s %8s %9s %9s %8s %s" % ("problem", "solver", "MB", "best s", "MB/s", "peak", "verdict"))
    failed = False
    for p in made:
        path = p.paths["cnf"]
        mb = os.path.getsize(path) / 1e6
        for s, prog in program.items():
            cmd = [prog, path] if s == "kindsat" else runner.peer_command(prog, s, path)
            best = None
            for _ in range(args.repeat):
                r = runner.solve(cmd, args.timeout, kindsat=s == "kindsat")
                if not r.finished:
                    break
                if best is None or r.wall < best.wall:
                    best = r
            if best is None:
                print("%-12s %-10s %8.1f  %s %s" % (p.name, s, mb, r.status, r.note))
                failed = True
                continue
            failed = failed or best.verdict != p.expected
            print("%-12s %-10s %8.1f %9.3f %9.1f %8s %s" % (p.name, s, mb, best.wall, mb / best.wall,
                                                            runner.fmt_mem(best.maxrss_kb), best.verdict))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
