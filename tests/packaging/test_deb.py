"""The Debian package: made with CPack into a temporary directory, then its
control data and file list, lintian's verdict, and the extracted program
starting under Xvfb."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from urllib.parse import urlsplit

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from packaging_support import (  # noqa: E402
    BUILD_DIR, CPACK, DESCRIPTION, ICON_SIZES, IDENTIFIER, INSTALLED_FILES, PACKAGE,
    PRODUCT_NAME, SERVICE_ORIGIN, BareDesktop, ConnectRecorder, desktop_entry,
    expected_theme_icon_files, files_below, WM_CLASS, png_size, run, theme_icon_files,
    validators_output, wm_class)
from harness import stderr_of, wait_until  # noqa: E402

ARCHITECTURE = subprocess.run(["dpkg", "--print-architecture"], stdout=subprocess.PIPE,
                              text=True, check=True).stdout.strip()
DEB_NAME = f"{PACKAGE}_1.0.0_{ARCHITECTURE}.deb"
# Libraries the program links directly; shlibdeps must turn each into a
# versioned dependency.
LINKED_PACKAGES = ["libc6", "libstdc++6", "libglib2.0-0", "libgtk-3-0", "libwebkit2gtk-4.1-0"]


def control_fields(text):
    """The fields of a control file, continuation lines joined with \\n."""
    fields, name = {}, None
    for line in text.splitlines():
        if line.startswith(" ") and name:
            fields[name] += "\n" + line[1:]
        elif ":" in line:
            name, value = line.split(":", 1)
            fields[name] = value.strip()
    return fields


class DebianPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.directory = tempfile.mkdtemp(prefix="vidrana-deb-")
        result = run([CPACK, "-G", "DEB", "-B", cls.directory], cwd=BUILD_DIR)
        cls.deb = os.path.join(cls.directory, DEB_NAME)
        if result.returncode != 0 or not os.path.exists(cls.deb):
            shutil.rmtree(cls.directory, ignore_errors=True)
            raise AssertionError(f"cpack did not make {DEB_NAME}:\n{result.stdout}")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.directory, ignore_errors=True)

    def dpkg_deb(self, *args):
        result = run(["dpkg-deb", *args])
        self.assertEqual(result.returncode, 0, result.stdout)
        return result.stdout

    def test_control_data(self):
        control = control_fields(self.dpkg_deb("--field", self.deb))
        self.assertEqual(control["Package"], PACKAGE)
        self.assertEqual(control["Version"], "1.0.0")
        self.assertEqual(control["Architecture"], ARCHITECTURE)
        self.assertEqual(control["Section"], "web")
        self.assertEqual(control["Priority"], "optional")
        self.assertRegex(control["Maintainer"], r"^[^<>]+ <[^@<>\s]+@[^@<>\s]+>$")
        synopsis, _, long_description = control["Description"].partition("\n")
        self.assertEqual(synopsis, DESCRIPTION)
        self.assertTrue(long_description.strip())

        depends = {}
        for item in control["Depends"].split(","):
            match = re.fullmatch(r"\s*([a-z0-9.+-]+)\s*(\(>= [^)]+\))?\s*", item)
            self.assertIsNotNone(match, f"unexpected dependency {item!r}")
            depends[match.group(1)] = match.group(2)
        for package in LINKED_PACKAGES:
            self.assertIsNotNone(depends.get(package), f"{package} missing or unversioned: "
                                 f"{control['Depends']}")
        # Spelling asks for Spanish; the dictionary is wanted, not required.
        self.assertEqual(control.get("Recommends"), "hunspell-es, libpoppler-glib8")

        # No maintainer scripts: the icon cache and the desktop database are
        # refreshed by file triggers of the packages that own them.
        info = self.dpkg_deb("--info", self.deb)
        members = re.findall(r"^\s+\d+ bytes,\s+\d+ lines\s+\*?\s*(\S+)", info, re.MULTILINE)
        self.assertEqual(sorted(members), ["control", "md5sums"], info)

    def test_contents(self):
        listing = self.dpkg_deb("--contents", self.deb)
        files = {}
        for line in listing.splitlines():
            mode, owner, _, _, _, path = line.split(None, 5)
            self.assertEqual(owner, "root/root", line)
            if not mode.startswith("d"):
                files[path] = mode
            else:
                self.assertEqual(mode, "drwxr-xr-x", line)
        expected = {f"./usr/{f}": "-rw-r--r--" for f in INSTALLED_FILES}
        expected[f"./usr/bin/{PACKAGE}"] = "-rwxr-xr-x"
        self.assertEqual(files, expected)

    def test_lintian_reports_no_errors(self):
        result = run(["lintian", "--tag-display-limit", "0", "--display-info", self.deb])
        # Shown in the test log, so that any warning left stays visible.
        print(result.stdout, file=sys.stderr)
        errors = [line for line in result.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [])
        hardening = re.findall(r": (hardening-[\w-]+)", result.stdout)
        if os.environ.get("VIDRANA_FORTIFIED") != "ON":
            hardening = [tag for tag in hardening if tag != "hardening-no-fortify-functions"]
        self.assertEqual(hardening, [])
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_extracted_package_is_valid_and_its_program_starts(self):
        root = os.path.join(self.directory, "extracted")
        self.dpkg_deb("-x", self.deb, root)
        share = os.path.join(root, "usr", "share")
        for command, result in validators_output(share):
            self.assertEqual(result.returncode, 0, f"{' '.join(command)}:\n{result.stdout}")
        for relative, size in ICON_SIZES.items():
            self.assertEqual(png_size(os.path.join(root, "usr", relative)), (size, size))
        # The name our notifications carry as their icon resolves in the theme.
        self.assertEqual(theme_icon_files(share, PACKAGE),
                         expected_theme_icon_files(share, PACKAGE))
        self.assertEqual(files_below(os.path.join(root, "usr")), INSTALLED_FILES)
        entry = desktop_entry(os.path.join(share, "applications", f"{IDENTIFIER}.desktop"))

        # The packaged program is the shipped build: it loads the hosted
        # service. Its proxy variables point at a recorder on loopback, which
        # refuses the tunnel, so nothing leaves the machine.
        proxy = ConnectRecorder()
        self.addCleanup(proxy.stop)
        with BareDesktop() as desktop:
            program = desktop.start_program(
                program=os.path.join(root, "usr", "bin", PACKAGE),
                https_proxy=proxy.address, http_proxy=proxy.address, no_proxy="")
            window = desktop.window_of(program)
            self.assertEqual(entry["StartupWMClass"], WM_CLASS)
            self.assertEqual(wm_class(window), (IDENTIFIER, WM_CLASS))
            self.assertEqual(desktop.title(window), PRODUCT_NAME)
            service = urlsplit(SERVICE_ORIGIN)
            tunnel = f"CONNECT {service.hostname}:{service.port or 443} HTTP/1.1"
            wait_until(lambda: tunnel in proxy.lines(), 30,
                       what="the program's request for the hosted service")
            desktop.close(window)
            self.assertEqual(program.wait(30), 0, stderr_of(program))


if __name__ == "__main__":
    unittest.main()
