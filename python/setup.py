"""Builds the module through the project's CMake (the folder above this one), with the
interpreter that runs pip, and puts it with its type hints into the wheel. The build folder
is setuptools' own; CMAKE_BUILD_PARALLEL_LEVEL sets the jobs (default: every core)."""
import os
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = os.path.dirname(os.path.abspath(__file__))
PROJECT = os.path.dirname(HERE)


def version():
    with open(os.path.join(PROJECT, "CMakeLists.txt")) as cmake:
        return re.search(r"project\(kindsat VERSION ([\d.]+)", cmake.read()).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = os.path.abspath(self.build_temp)
        subprocess.run(["cmake", "-S", PROJECT, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                        "-DKINDSAT_PYTHON=ON", "-DKINDSAT_TESTS=OFF", "-DKINDSAT_BENCH=OFF",
                        f"-DPython3_EXECUTABLE={sys.executable}"], check=True)
        jobs = [] if "CMAKE_BUILD_PARALLEL_LEVEL" in os.environ else [
            "--parallel", str(os.cpu_count() or 1)]
        subprocess.run(["cmake", "--build", build, "--target", "kindsat_python"] + jobs,
                       check=True)
        module = self.get_ext_fullpath(ext.name)
        os.makedirs(os.path.dirname(module), exist_ok=True)
        shutil.copy(os.path.join(build, "python", os.path.basename(module)), module)
        shutil.copy(os.path.join(HERE, "kindsat.pyi"), os.path.dirname(module))


setup(version=version(), ext_modules=[Extension("kindsat", sources=[])],
      cmdclass={"build_ext": CMakeBuild})
