#!/usr/bin/env python3
"""pip install --no-build-isolation --no-index of python/ (offline, through the project's CMake)
into a fresh virtual environment, from a copy of the sources, so that nothing is written into
the project; then the installed module solves, away from the build folder. Exits 77 (skipped,
with one line) without pip or venv for this interpreter.

    pip_install.py SOURCE_DIR WORK_DIR
"""
import os
import shutil
import subprocess
import sys

SKIP = 77
SOURCES = ["CMakeLists.txt", "LICENSE", "README.md", "cmake", "include", "src", "tools",
           "examples", "fuzz", "python"]


def main(source, work):
    try:
        import pip  # noqa: F401
        import venv
    except ImportError:
        print(f"skipped: needs pip and venv for {sys.executable} (Debian: python3-pip "
              "python3-venv)")
        return SKIP
    shutil.rmtree(work, ignore_errors=True)
    copy = os.path.join(work, "source")
    for entry in SOURCES:
        path = os.path.join(source, entry)
        if os.path.isdir(path):
            shutil.copytree(path, os.path.join(copy, entry),
                            ignore=shutil.ignore_patterns("build", "*.egg-info", "__pycache__"))
        else:
            shutil.copy(path, copy if os.path.isdir(copy) else os.makedirs(copy) or copy)
    # The system's packages stay visible: setuptools and pybind11 come from there.
    venv.create(os.path.join(work, "venv"), system_site_packages=True)
    python = os.path.join(work, "venv", "bin", "python")
    # Two jobs unless the caller says: the test runs beside others.
    build_env = dict(os.environ)
    build_env.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", "2")
    subprocess.run([python, "-m", "pip", "install", "--no-build-isolation", "--no-index",
                    os.path.join(copy, "python")], check=True, env=build_env)
    check = ("import kindsat, os; assert kindsat.__file__.startswith(os.environ['VIRTUAL_ENV']); "
             "s = kindsat.Solver(); s.add_atmost([1, 2, 3], 1); s.add_clause([1, 2]); "
             "assert s.solve() and s.nof_vars() == 3; print('installed', kindsat.__file__)")
    env = dict(os.environ, VIRTUAL_ENV=os.path.join(work, "venv"))
    env.pop("PYTHONPATH", None)
    subprocess.run([python, "-c", check], check=True, cwd=work, env=env)
    shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
