#!/usr/bin/env python3
"""Prints why tests skipped, from ctest's log of the run (in TESTING_TEMPORARY_DIR): the line
after GoogleTest's "Skipped" mark, or a line a test script starts with "skipped: ". One line
per reason, with the tests that gave it. Prints nothing when no test skipped, and never fails,
so that it cannot change the outcome of a test run.

    skip_reasons.py TESTING_TEMPORARY_DIR
"""
import os
import re
import sys

TEST_LINE = re.compile(r"^\d+/\d+ Test: (.+)$")


def reasons(log):
    found = {}  # reason -> test names, in the order met
    name, output, after_mark = None, False, False
    for line in log.splitlines():
        header = TEST_LINE.match(line)
        if header:
            name, output, after_mark = header.group(1), False, False
        elif line == "Output:":
            output = True
        elif line == "<end of output>":
            output = False
        elif output and name:
            reason = None
            if after_mark:
                reason, after_mark = line, False
            elif line.endswith(": Skipped"):
                after_mark = True
            elif line.startswith("skipped: "):
                reason = line[len("skipped: "):]
            if reason:
                names = found.setdefault(reason, [])
                if name not in names:
                    names.append(name)
    return found


def main():
    # While ctest runs its post-test commands, the run's log is still LastTest.log.tmp;
    # LastTest.log is the one of the run before.
    log = os.path.join(sys.argv[1], "LastTest.log.tmp")
    if not os.path.isfile(log):
        log = os.path.join(sys.argv[1], "LastTest.log")
    try:
        with open(log, errors="replace") as f:
            found = reasons(f.read())
    except OSError:
        return 0
    if found:
        print("\nWhy tests skipped:")
        for reason, names in found.items():
            names.sort()
            shown = ", ".join(names[:4]) + (f" and {len(names) - 4} more" if len(names) > 4 else "")
            print(f"  {reason} ({len(names)}: {shown})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
