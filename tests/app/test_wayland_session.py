"""The program under weston's headless backend with GDK_BACKEND=wayland and no
X display: it starts, loads the service page, announces the desktop entry id
as its app_id and keeps its inner size at output scales 1 and 2. What the
window tells the compositor is read from the client's own protocol log
(WAYLAND_DEBUG)."""
import contextlib
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import harness  # noqa: E402
from harness import DESKTOP_USER_AGENT, header, stderr_of, wait_until  # noqa: E402

APP_ID = "com.vidrana.desktop"
INNER_SIZE = (1360, 860)

SIZE_PAGE = """<!doctype html><html><head><title>size</title></head><body><script>
addEventListener("load", () => requestAnimationFrame(() => requestAnimationFrame(() =>
  fetch("/report", {method: "POST", body: JSON.stringify({
    inner: [innerWidth, innerHeight], ratio: devicePixelRatio})}))));
</script></body></html>"""

# Headless weston has no input devices, so GTK finds no seat and says so.
NO_SEAT_CRITICALS = ("gdk_seat_get_", "gdk_device_get_position")


class Weston:
    """weston's headless backend on a socket in a private runtime directory,
    1920 x 1080 logical pixels at the given output scale."""

    def __init__(self, runtime, scale):
        self.socket_path = os.path.join(runtime, "wl-0")
        self.log_path = os.path.join(runtime, "weston.log")
        with open(self.log_path, "w") as log:
            self.process = subprocess.Popen(
                ["weston", "--backend=headless-backend.so", "--socket=wl-0", "--width=1920",
                 "--height=1080", f"--scale={scale}", "--no-config", "--idle-time=0"],
                env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "XDG_RUNTIME_DIR": runtime,
                     "HOME": runtime},
                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)

        def accepting():
            if self.process.poll() is not None:
                with open(self.log_path, encoding="utf-8", errors="replace") as f:
                    raise AssertionError(f"weston exited with {self.process.returncode}:\n"
                                         f"{f.read()}")
            with socket.socket(socket.AF_UNIX) as probe:
                try:
                    probe.connect(self.socket_path)
                    return True
                except OSError:
                    return False
        wait_until(accepting, 30, what="weston's socket")

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


class WaylandDesktop(contextlib.ExitStack):
    """A temporary home, a short runtime directory (the web engine's sockets
    live there), weston, a private session bus and the mock service."""

    def __init__(self, scale):
        super().__init__()
        self.scale = scale

    def __enter__(self):
        super().__enter__()
        try:
            self.directory = tempfile.mkdtemp(prefix="vidrana-wayland-")
            self.callback(shutil.rmtree, self.directory, ignore_errors=True)
            self.home = os.path.join(self.directory, "home")
            os.makedirs(self.home, mode=0o700)
            self.runtime = tempfile.mkdtemp(prefix="vw-", dir="/tmp")
            self.callback(shutil.rmtree, self.runtime, ignore_errors=True)
            self.weston = Weston(self.runtime, self.scale)
            self.callback(self.weston.stop)
            self.bus = harness.PrivateBus(self.directory)
            self.callback(self.bus.stop)
            self.service = harness.MockService()
            self.callback(self.service.stop)
            self.programs = []
            self.callback(harness.Session.kill_programs, self)
        except BaseException:
            self.close()
            raise
        return self

    def start_program(self):
        log = tempfile.NamedTemporaryFile(dir=self.directory, prefix="stderr-", delete=False)
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "XDG_RUNTIME_DIR": self.runtime,
            "WAYLAND_DISPLAY": "wl-0",
            "GDK_BACKEND": "wayland",
            "WAYLAND_DEBUG": "client",
            "DBUS_SESSION_BUS_ADDRESS": self.bus.address,
            "WEBKIT_DISABLE_COMPOSITING_MODE": "1",
            "LANG": "C.UTF-8",
            harness.ORIGIN_VARIABLE: harness.ORIGIN,
        }
        process = subprocess.Popen([harness.PROGRAM], env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=log)
        process.stderr_path = log.name
        log.close()
        self.programs.append(process)
        return process


def requests_of(log, request):
    """The argument lists of every request of that name in a protocol log."""
    return [match.group(1) for match in
            re.finditer(rf"-> \w+@\d+\.{request}\(([^)]*)\)", log)]


def numbers(arguments):
    return [int(n) for n in re.findall(r"(?<![@\w])-?\d+", arguments)]


class WaylandSessionTest(unittest.TestCase):
    def test_starts_loads_the_page_and_names_its_window_after_the_entry(self):
        for scale in (1, 2):
            with self.subTest(scale=scale), WaylandDesktop(scale) as desktop:
                desktop.service.page = SIZE_PAGE
                program = desktop.start_program()
                report = desktop.service.wait_for_report("inner", timeout=60)
                first = desktop.service.requests_for("/")[0]
                self.assertEqual(header(first, "User-Agent"), DESKTOP_USER_AGENT)
                # The web view fills the window: its viewport is the inner
                # size, drawn at the output's scale.
                self.assertEqual(tuple(report["inner"]), INNER_SIZE)
                self.assertEqual(report["ratio"], scale)
                self.assertIsNone(program.poll(), stderr_of(program))

                log = stderr_of(program)
                self.assertEqual(requests_of(log, "set_app_id"), [f'"{APP_ID}"'])
                self.assertIn('"Vidrana"', requests_of(log, "set_title"))
                # The window geometry leaves out the shadow; GTK draws its own
                # title bar above the inner area on a compositor that offers
                # no server-side decorations.
                x, y, width, height = numbers(requests_of(log, "set_window_geometry")[-1])
                self.assertEqual(width, INNER_SIZE[0])
                self.assertGreaterEqual(height, INNER_SIZE[1])
                buffer_scales = [numbers(a)[0] for a in requests_of(log, "set_buffer_scale")]
                self.assertEqual(max(buffer_scales, default=1), scale)
                # wl_shm_pool.create_buffer(id, offset, width, height, stride,
                # format): the window's buffer holds the geometry at the scale.
                buffers = [numbers(a)[1:3] for a in requests_of(log, "create_buffer")]
                self.assertTrue(any(w >= scale * (x + width) and h >= scale * (y + height)
                                    for w, h in buffers), buffers)

                criticals = [line for line in log.splitlines() if "CRITICAL" in line and
                             not any(known in line for known in NO_SEAT_CRITICALS)]
                self.assertEqual(criticals, [])


if __name__ == "__main__":
    unittest.main()
