"""The installed program carries the distribution's hardening, as Debian's
hardening-check reads it from the binary."""
import os
import re
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from packaging_support import PACKAGE, run  # noqa: E402
from test_install import PREFIX, install  # noqa: E402


class HardeningTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.directory = tempfile.mkdtemp(prefix="vidrana-hardening-")
        install(cls.directory)
        cls.program = os.path.join(cls.directory + PREFIX, "bin", PACKAGE)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.directory, ignore_errors=True)

    def test_hardening_check_passes(self):
        # Debian 12's C start files (Scrt1.o, crti.o, crtn.o) carry no
        # control-flow marking, so the linker marks no program of this release
        # with IBT and SHSTK, Debian's own included. That one check is left to
        # the next test.
        # Fortified calls need an optimised GCC build (see CMakeLists.txt).
        fortified = os.environ.get("VIDRANA_FORTIFIED") == "ON"
        result = run(["hardening-check", "--nocfprotection",
                      *([] if fortified else ["--nofortify"]), self.program])
        self.assertEqual(result.returncode, 0, result.stdout)
        for check in ("Position Independent Executable", "Stack protected",
                      "Read-only relocations", "Immediate binding"):
            self.assertRegex(result.stdout, rf"{check}: yes\b")
        if fortified:
            self.assertRegex(result.stdout, r"Fortify Source functions: yes\b")

    def test_our_code_has_control_flow_landing_pads(self):
        # -fcf-protection puts an endbr64 at every function that may be
        # called indirectly; without it only a handful come from the C
        # runtime's own objects.
        if os.uname().machine != "x86_64":
            self.skipTest("control-flow protection is an x86-64 feature")
        result = run(["objdump", "--disassemble", "--section=.text", self.program])
        self.assertEqual(result.returncode, 0, result.stdout[-2000:])
        self.assertGreater(len(re.findall(r"\tendbr64\b", result.stdout)), 100)


if __name__ == "__main__":
    unittest.main()
