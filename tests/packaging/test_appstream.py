"""What software centres read from the installed tree: the metainfo's
homepage, developer and release, and the catalog that `appstreamcli compose`
makes of the tree, icons included, without a warning."""
import os
import re
import shutil
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from packaging_support import IDENTIFIER, PRODUCT_NAME, VERSION, run  # noqa: E402
from test_install import PREFIX, install  # noqa: E402


class AppStreamTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.directory = tempfile.mkdtemp(prefix="vidrana-appstream-")
        cls.root = os.path.join(cls.directory, "root")
        install(cls.root)
        cls.prefix = cls.root + PREFIX

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.directory, ignore_errors=True)

    def test_metainfo_names_homepage_developer_and_release(self):
        component = ElementTree.parse(os.path.join(
            self.prefix, "share", "metainfo", f"{IDENTIFIER}.metainfo.xml")).getroot()
        self.assertEqual(component.findtext("url[@type='homepage']"), "https://vidrana.com")
        developer = component.find("developer")
        self.assertEqual(developer.get("id"), "com.vidrana")
        self.assertEqual(developer.findtext("name"), PRODUCT_NAME)
        # Older readers know only developer_name.
        self.assertEqual(component.findtext("developer_name"), PRODUCT_NAME)
        releases = component.findall("releases/release")
        self.assertEqual([(r.get("version"), r.get("date")) for r in releases],
                         [(VERSION, "2026-12-15")])
        self.assertTrue(releases[0].findtext("description/p", "").strip())

    def test_compose_on_the_installed_tree_gives_no_warning(self):
        result_root = os.path.join(self.directory, "catalog")
        result = run(["appstreamcli", "compose", "--no-net", "--no-color",
                      "--print-report=full", f"--result-root={result_root}",
                      "--origin=vidrana", f"--prefix={PREFIX}", self.root])
        self.assertEqual(result.returncode, 0, result.stdout)
        # The report gives one letter per hint: I(nfo), W(arning), E(rror).
        hints = re.findall(r"^\s+([IWE]): (\S+)", result.stdout, re.MULTILINE)
        self.assertEqual([h for h in hints if h[0] != "I"], [], result.stdout)
        self.assertIn("Success", result.stdout)
        # The catalog holds the component and its cached icons.
        catalog = os.path.join(result_root + PREFIX, "share", "swcatalog")
        self.assertTrue(os.path.exists(os.path.join(catalog, "xml", "vidrana.xml.gz")))
        for size in (48, 64, 128):
            icon = os.path.join(catalog, "icons", "vidrana", f"{size}x{size}",
                                f"{IDENTIFIER}.png")
            self.assertTrue(os.path.exists(icon), icon)


if __name__ == "__main__":
    unittest.main()
