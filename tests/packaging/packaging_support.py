"""Shared parts of the packaging tests: the expected identity, reading the
installed files, and a bare private desktop (X server and session bus, no
mock service) for starting an installed program."""
import configparser
import contextlib
import json
import os
import socket
import struct
import subprocess
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import harness  # noqa: E402

SOURCE_DIR = os.path.normpath(os.path.join(HERE, "..", ".."))
BUILD_DIR = os.environ.get("VIDRANA_BUILD_DIR", "")
CMAKE = os.environ.get("VIDRANA_CMAKE", "cmake")
CPACK = os.environ.get("VIDRANA_CPACK", "cpack")
SERVICE_ORIGIN = os.environ.get("VIDRANA_SERVICE_ORIGIN", "https://app.vidrana.com")
TEST_ORIGIN = os.environ.get("VIDRANA_TEST_ORIGIN", "http://127.0.0.1:47831")

IDENTIFIER = "com.vidrana.desktop"
PACKAGE = "vidrana-desktop"
PRODUCT_NAME = "Vidrana"
DESCRIPTION = "Vidrana — Diseña, cotiza y cobra puertas, ventanas y más"
VERSION = "1.0.0"
# GTK names the window after the program name, which is the identifier: the
# X11 class is the same text with its first letter upper-cased.
WM_CLASS = "Com.vidrana.desktop"

# The icon's names: the identifier, which the desktop entry names, and the
# installed program's file name, which the desktop notifications carry.
ICON_NAMES = (IDENTIFIER, PACKAGE)
ICON_PIXELS = (32, 48, 64, 128, 256, 512)
# Installed files below the prefix, with the PNG size each icon must have.
ICON_SIZES = {
    f"share/icons/hicolor/{size}x{size}/apps/{name}.png": size
    for name in ICON_NAMES for size in ICON_PIXELS
}
SCALABLE_ICONS = [f"share/icons/hicolor/scalable/apps/{name}.svg" for name in ICON_NAMES]
INSTALLED_FILES = sorted([
    f"bin/{PACKAGE}",
    f"share/applications/{IDENTIFIER}.desktop",
    f"share/metainfo/{IDENTIFIER}.metainfo.xml",
    *SCALABLE_ICONS,
    f"share/man/man1/{PACKAGE}.1.gz",
    f"share/doc/{PACKAGE}/copyright",
    f"share/doc/{PACKAGE}/changelog.gz",
    *ICON_SIZES,
])


def run(command, **kwargs):
    """Runs a command and returns its result; output is kept for messages."""
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, timeout=240, **kwargs)


def files_below(root):
    found = []
    for directory, _, names in os.walk(root):
        for name in names:
            found.append(os.path.relpath(os.path.join(directory, name), root))
    return sorted(found)


def desktop_entry(path):
    parser = configparser.RawConfigParser(delimiters=("=",), interpolation=None)
    parser.optionxform = str  # keys are case-sensitive
    with open(path, encoding="utf-8") as f:
        parser.read_file(f)
    return dict(parser["Desktop Entry"])


def png_size(path):
    with open(path, "rb") as f:
        header = f.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n" or header[12:16] != b"IHDR":
        raise AssertionError(f"{path} is not a PNG file")
    return struct.unpack(">II", header[16:24])


def validators_output(share):
    """Runs desktop-file-validate and appstreamcli on an installed share/
    directory; returns a list of (command, result)."""
    desktop = os.path.join(share, "applications", f"{IDENTIFIER}.desktop")
    metainfo = os.path.join(share, "metainfo", f"{IDENTIFIER}.metainfo.xml")
    return [(command, run(command)) for command in (
        ["desktop-file-validate", desktop],
        ["appstreamcli", "validate", "--no-net", "--pedantic", metainfo],
        # The whole tree: the metainfo's launchable must name an installed
        # desktop entry.
        ["appstreamcli", "validate-tree", "--no-net", "--pedantic",
         os.path.dirname(share)],
    )]


THEME_LOOKUP = """
import json, sys
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk
theme = Gtk.IconTheme.new()
theme.set_search_path(sys.argv[1:-1])
found = {}
for size in %r:
    icon = theme.lookup_icon(sys.argv[-1], size, Gtk.IconLookupFlags.NO_SVG)
    found[str(size)] = icon.get_filename() if icon else None
# A size with no PNG of its own, within what hicolor's scalable folder serves.
icon = theme.lookup_icon(sys.argv[-1], 100, Gtk.IconLookupFlags.FORCE_SVG)
found["scalable"] = icon.get_filename() if icon else None
print(json.dumps(found))
"""


def theme_icon_files(share, name):
    """Where GTK's icon theme finds the icon `name` when the installed share/
    directory is searched first, before the system's, as it is on a desktop
    where the tree is installed (the system's hicolor index.theme then
    describes its folders): {"32": path, ..., "scalable": path}, None where
    nothing was found. Run apart, so that no toolkit enters the test process."""
    result = run(["/usr/bin/python3", "-c", THEME_LOOKUP % (ICON_PIXELS,),
                  os.path.join(share, "icons"), "/usr/share/icons", name])
    if result.returncode != 0:
        raise AssertionError(f"icon theme lookup failed:\n{result.stdout}")
    return json.loads(result.stdout)


def expected_theme_icon_files(share, name):
    hicolor = os.path.join(share, "icons", "hicolor")
    found = {str(size): os.path.join(hicolor, f"{size}x{size}", "apps", f"{name}.png")
             for size in ICON_PIXELS}
    found["scalable"] = os.path.join(hicolor, "scalable", "apps", f"{name}.svg")
    return found


class ConnectRecorder:
    """A web proxy on loopback that records each CONNECT request line and
    refuses it. Pointing the program's proxy variables here keeps its
    traffic on the machine and shows which host it tried to reach."""

    def __init__(self):
        self.requests = []
        self.lock = threading.Lock()
        self.server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(8)
        self.server.settimeout(0.2)
        self.address = f"http://127.0.0.1:{self.server.getsockname()[1]}"
        self.running = True
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        while self.running:
            try:
                connection, _ = self.server.accept()
            except OSError:
                continue
            with connection:
                connection.settimeout(2)
                with contextlib.suppress(OSError):
                    line = connection.recv(4096).split(b"\r\n", 1)[0].decode("latin-1")
                    with self.lock:
                        self.requests.append(line)
                    connection.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n"
                                       b"Connection: close\r\n\r\n")

    def lines(self):
        with self.lock:
            return list(self.requests)

    def stop(self):
        self.running = False
        self.thread.join(5)
        self.server.close()


def BareDesktop():
    """A temporary home, a private X server and a private session bus, with
    the GUI harness's program and window helpers; no mock service, so it can
    run beside the GUI tests."""
    return harness.Session(with_service=False)


def wm_class(window):
    """The (instance, class) pair of the window's WM_CLASS property."""
    return tuple(window.get_wm_class() or ())
