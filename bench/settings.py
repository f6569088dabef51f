"""Where the bench tools find what lies outside the project.

The public benchmark problems (a folder with their manifest.tsv) are read by path, never
copied: the folder named by the environment variable KINDSAT_CORPUS_DIR (the CMake setting of
the same name takes its default from it), else ../shared/corpus beside the project.
"""

import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.environ.get("KINDSAT_CORPUS_DIR") or os.path.normpath(os.path.join(ROOT, "..", "shared", "corpus"))


def kindsat_tool(kindsat, name):
    """The path of a tool built or installed with kindsat (kindsat-check, kindsat-cnf): beside
    the binary, or in tools/ of its build folder; None when there is none."""
    here = os.path.dirname(os.path.abspath(kindsat))
    for path in (os.path.join(here, name), os.path.join(here, "tools", name)):
        if os.access(path, os.X_OK):
            return path
    return None
