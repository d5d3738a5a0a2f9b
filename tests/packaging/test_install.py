"""`cmake --install` into a temporary DESTDIR: the installed tree, its
validation, and the installed program's window class against the desktop
entry's StartupWMClass."""
import filecmp
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from packaging_support import (  # noqa: E402
    BUILD_DIR, CMAKE, DESCRIPTION, ICON_SIZES, IDENTIFIER, INSTALLED_FILES, PACKAGE,
    PRODUCT_NAME, SCALABLE_ICONS, SERVICE_ORIGIN, SOURCE_DIR, TEST_ORIGIN, desktop_entry,
    expected_theme_icon_files, files_below, WM_CLASS, png_size, run, theme_icon_files,
    validators_output, wm_class)
from harness import ORIGIN_VARIABLE, Session, stderr_of, wait_until  # noqa: E402

PREFIX = "/usr/local"


def install(destdir, *extra):
    result = run([CMAKE, "--install", BUILD_DIR, "--prefix", PREFIX, *extra],
                 env=dict(os.environ, DESTDIR=destdir))
    if result.returncode != 0:
        raise AssertionError(f"cmake --install failed:\n{result.stdout}")


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.directory = tempfile.mkdtemp(prefix="vidrana-install-")
        cls.destdir = os.path.join(cls.directory, "root")
        install(cls.destdir)
        cls.prefix = cls.destdir + PREFIX

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.directory, ignore_errors=True)

    def path(self, relative):
        return os.path.join(self.prefix, relative)

    def test_installs_exactly_the_application_files(self):
        self.assertEqual(files_below(self.destdir),
                         [PREFIX.lstrip("/") + "/" + f for f in INSTALLED_FILES])
        program = self.path(f"bin/{PACKAGE}")
        self.assertTrue(os.access(program, os.X_OK))
        # The shipped build, never the test build.
        with open(program, "rb") as f:
            binary = f.read()
        self.assertIn(SERVICE_ORIGIN.encode(), binary)
        self.assertNotIn(TEST_ORIGIN.encode(), binary)
        # Nor can it be moved to another origin at run time.
        self.assertNotIn(ORIGIN_VARIABLE.encode(), binary)

        for relative, size in ICON_SIZES.items():
            self.assertEqual(png_size(self.path(relative)), (size, size), relative)
        for scalable in SCALABLE_ICONS:
            self.assertTrue(filecmp.cmp(self.path(scalable),
                                        os.path.join(SOURCE_DIR, "icons", "icon.svg"),
                                        shallow=False), scalable)

    def test_icon_theme_finds_the_notification_icon_in_every_size(self):
        # Our notifications carry the executable's file name as their icon;
        # a notification server resolves it through the icon theme.
        share = self.path("share")
        for name in (PACKAGE, IDENTIFIER):
            with self.subTest(name=name):
                self.assertEqual(theme_icon_files(share, name),
                                 expected_theme_icon_files(share, name))

    def test_desktop_entry_and_metainfo_validate(self):
        for command, result in validators_output(self.path("share")):
            self.assertEqual(result.returncode, 0, f"{' '.join(command)}:\n{result.stdout}")

        entry = desktop_entry(self.path(f"share/applications/{IDENTIFIER}.desktop"))
        self.assertEqual(entry["Type"], "Application")
        self.assertEqual(entry["Name"], PRODUCT_NAME)
        self.assertEqual(entry["Comment"], DESCRIPTION)
        self.assertEqual(entry["Exec"], PACKAGE)
        self.assertEqual(entry["Icon"], IDENTIFIER)
        self.assertEqual(entry["StartupNotify"], "true")
        self.assertIn("Office", entry["Categories"].split(";"))

        with open(self.path(f"share/metainfo/{IDENTIFIER}.metainfo.xml"), encoding="utf-8") as f:
            metainfo = f.read()
        for fragment in (f"<id>{IDENTIFIER}</id>", f"<name>{PRODUCT_NAME}</name>",
                         f'<launchable type="desktop-id">{IDENTIFIER}.desktop</launchable>',
                         '<release version="1.0.0" date="2026-12-15">',
                         '<content_rating type="oars-1.1"/>'):
            self.assertIn(fragment, metainfo)

    def test_installed_program_window_class_is_the_startup_wm_class(self):
        # The installed program of the test-origin build, from the same
        # install rules, so that it loads the local mock service.
        twin_root = os.path.join(self.directory, "twin")
        install(twin_root, "--component", "vidrana_test_origin_program")
        twin = twin_root + PREFIX + f"/bin/{PACKAGE}"
        self.assertEqual(files_below(twin_root), [PREFIX.lstrip("/") + f"/bin/{PACKAGE}"])

        entry = desktop_entry(self.path(f"share/applications/{IDENTIFIER}.desktop"))
        with Session() as session:
            program = session.start_program(program=twin)
            window = session.window_of(program)
            instance, window_class = wm_class(window)
            self.assertEqual(instance, IDENTIFIER)
            self.assertEqual(window_class, WM_CLASS)
            self.assertEqual(entry["StartupWMClass"], WM_CLASS)
            self.assertEqual(session.title(window), PRODUCT_NAME)
            wait_until(lambda: session.service.requests_for("/"), 30,
                       what="the page's request to the mock service")
            session.close(window)
            self.assertEqual(program.wait(30), 0, stderr_of(program))


if __name__ == "__main__":
    unittest.main()
