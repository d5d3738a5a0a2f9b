"""Two packages of the same sources, made in different folders at different
times, are the same bytes: the package of the suite's own build tree, and the
package of a copy of the sources configured alike and built afresh in a
temporary folder. Their file times are the last commit's."""
import filecmp
import io
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from packaging_support import BUILD_DIR, CMAKE, CPACK, PACKAGE, SOURCE_DIR, run  # noqa: E402

# Settings of the build tree that decide what goes into the package.
PACKAGE_SETTINGS = ("CMAKE_GENERATOR", "CMAKE_BUILD_TYPE", "CMAKE_C_COMPILER",
                    "CMAKE_CXX_COMPILER", "CMAKE_C_FLAGS", "CMAKE_CXX_FLAGS",
                    "CMAKE_EXE_LINKER_FLAGS", "VIDRANA_SERVICE_ORIGIN",
                    "VIDRANA_PACKAGE_MAINTAINER", "VIDRANA_HARDENING")
RELEASE_EPOCH = 1797292800  # the release's own date, 2026-12-15


def cache_values(build_dir):
    values = {}
    with open(os.path.join(build_dir, "CMakeCache.txt"), encoding="utf-8") as f:
        for line in f:
            match = re.match(r"^(\w+):\w+=(.*)$", line.rstrip("\n"))
            if match and match.group(1) in PACKAGE_SETTINGS:
                values[match.group(1)] = match.group(2)
    return values


def checked(command, **kwargs):
    result = run(command, **kwargs)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(command)} failed:\n{result.stdout}")
    return result.stdout


def last_commit_time():
    result = run(["git", "-C", SOURCE_DIR, "log", "-1", "--format=%ct"])
    return int(result.stdout) if result.returncode == 0 else None


def copy_sources(destination):
    """The sources as the build tree has them. In a git checkout the copy is
    a clone of the same commit with the working files laid over it, so the
    last commit is found there too."""
    commit = run(["git", "-C", SOURCE_DIR, "rev-parse", "HEAD"])
    if commit.returncode == 0:
        checked(["git", "clone", "--quiet", "--shared", "--no-checkout", SOURCE_DIR,
                 destination])
        checked(["git", "-C", destination, "checkout", "--quiet", "--detach",
                 commit.stdout.strip()])
    shutil.copytree(SOURCE_DIR, destination, dirs_exist_ok=True,
                    ignore=shutil.ignore_patterns(".git", "build", "build-*", "__pycache__"))


def make_package(build_dir, output_dir):
    # The package's time comes from the project's own rule, never from the
    # caller's environment.
    env = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
    checked([CPACK, "-G", "DEB", "-B", output_dir], cwd=build_dir, env=env)
    debs = [name for name in os.listdir(output_dir) if name.endswith(".deb")]
    if len(debs) != 1:
        raise AssertionError(f"expected one package in {output_dir}, found {debs}")
    return os.path.join(output_dir, debs[0])


class ReproduciblePackageTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.mkdtemp(prefix="vidrana-reproducible-")
        self.addCleanup(shutil.rmtree, self.directory, ignore_errors=True)

    def test_two_builds_in_different_folders_give_the_same_package(self):
        first = make_package(BUILD_DIR, os.path.join(self.directory, "first"))

        sources = os.path.join(self.directory, "elsewhere", "sources")
        copy_sources(sources)
        build = os.path.join(self.directory, "elsewhere", "build")
        settings = cache_values(BUILD_DIR)
        generator = settings.pop("CMAKE_GENERATOR")
        checked([CMAKE, "-S", sources, "-B", build, "-G", generator,
                 *[f"-D{name}={value}" for name, value in settings.items()],
                 "-DVIDRANA_BUILD_TESTS=OFF", "-DVIDRANA_BUILD_BENCHMARKS=OFF"])
        checked([CMAKE, "--build", build, "-j", str(os.cpu_count() or 2), "--target",
                 PACKAGE, "vidrana_package_documents"])
        second = make_package(build, os.path.join(self.directory, "second"))

        if not filecmp.cmp(first, second, shallow=False):
            listings = [checked(["dpkg-deb", "--info", deb]) +
                        checked(["dpkg-deb", "--contents", deb]) for deb in (first, second)]
            self.fail("the packages differ:\n" + "\n".join(listings))

        epoch = last_commit_time() or RELEASE_EPOCH
        data = subprocess.run(["dpkg-deb", "--fsys-tarfile", first], stdout=subprocess.PIPE,
                              check=True).stdout
        with tarfile.open(fileobj=io.BytesIO(data)) as archive:
            times = {member.mtime for member in archive.getmembers()}
        self.assertEqual(times, {epoch})


if __name__ == "__main__":
    unittest.main()
