"""The project as a distribution builds it: a plain configure (warnings are
not errors there) with CMake's Release type, and with type None and the flags
of dpkg-buildflags, as Debian's CMake helper passes them. Each builds the
whole tree without a warning; the None build keeps the distribution's own
hardening flags instead of adding ours a second time, and its program passes
hardening-check."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from packaging_support import CMAKE, PACKAGE, SOURCE_DIR, TEST_ORIGIN, run  # noqa: E402


def dpkg_buildflags():
    env = dict(os.environ, DEB_BUILD_MAINT_OPTIONS="hardening=+all")
    flags = {}
    for name in ("CFLAGS", "CXXFLAGS", "CPPFLAGS", "LDFLAGS"):
        flags[name] = subprocess.run(["dpkg-buildflags", "--get", name], env=env, check=True,
                                     stdout=subprocess.PIPE, text=True).stdout.strip()
    # CMake reads no CPPFLAGS; Debian's helper folds them into the others.
    return {"CFLAGS": f"{flags['CFLAGS']} {flags['CPPFLAGS']}",
            "CXXFLAGS": f"{flags['CXXFLAGS']} {flags['CPPFLAGS']}",
            "LDFLAGS": flags["LDFLAGS"]}


class DistributionBuildTest(unittest.TestCase):
    def build(self, build_type, flags):
        build_dir = tempfile.mkdtemp(prefix=f"vidrana-{build_type.lower()}-")
        self.addCleanup(shutil.rmtree, build_dir, ignore_errors=True)
        env = {k: v for k, v in os.environ.items()
               if k not in ("CFLAGS", "CXXFLAGS", "CPPFLAGS", "LDFLAGS")}
        env.update(flags)
        configure = run([CMAKE, "-S", SOURCE_DIR, "-B", build_dir,
                         f"-DCMAKE_BUILD_TYPE={build_type}",
                         f"-DVIDRANA_TEST_ORIGIN={TEST_ORIGIN}"], env=env)
        self.assertEqual(configure.returncode, 0, configure.stdout)
        result = subprocess.run([CMAKE, "--build", build_dir, "-j", str(os.cpu_count() or 2)],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                timeout=1500, env=env)
        self.assertEqual(result.returncode, 0, result.stdout[-20000:])
        warnings = [line for line in result.stdout.splitlines() if "warning:" in line]
        self.assertEqual(warnings, [], result.stdout[-20000:])
        return build_dir

    def test_release(self):
        self.build("Release", {})

    def test_none_with_the_distribution_flags(self):
        build_dir = self.build("None", dpkg_buildflags())
        with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
            commands = json.load(f)
        main = next(c["command"] for c in commands
                    if c["file"] == os.path.join(SOURCE_DIR, "src", "main.cpp"))
        # Given once, by the distribution; ours are left out, not added again.
        for flag in ("-fstack-protector-strong", "-D_FORTIFY_SOURCE=2",
                     "-ffile-prefix-map="):
            self.assertEqual(main.count(flag), 1, main)
        # The ones the distribution leaves out are ours.
        self.assertIn("-fstack-clash-protection", main)
        result = run(["hardening-check", "--nocfprotection",
                      os.path.join(build_dir, PACKAGE)])
        self.assertEqual(result.returncode, 0, result.stdout)


if __name__ == "__main__":
    unittest.main()
