"""Back, forward, reload, stop and zoom from the keyboard and the mouse, in the
real web view; the zoom level survives a restart."""
import ctypes
import os
import struct
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import Session, header, wait_until  # noqa: E402
from Xlib import X  # noqa: E402
from Xlib.ext import xtest  # noqa: E402

PAGE = """<!doctype html><title>teclas</title><body>
<a href="/segunda" style="position:fixed;top:0;left:0;width:300px;height:60px;display:block">
  segunda</a>
<a href="/lenta" style="position:fixed;top:100px;left:0;width:300px;height:60px;display:block">
  lenta</a>
<script>
function report() {
  fetch("/report", {method: "POST",
                    body: JSON.stringify({path: location.pathname, width: innerWidth})});
}
addEventListener("pageshow", report);
addEventListener("resize", report);
</script></body>"""

WIDTH = 1360
IN_CREATE, IN_MOVED_TO = 0x100, 0x80


class FileWatch:
    """The names created or renamed into a directory, as inotify tells them.
    inotify merges an event into an unread one just like it, so a run of
    writes shows only because each one creates its new file before renaming
    it: no two events in a row are the same."""

    def __init__(self, directory):
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.fd = self.libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self.fd < 0 or self.libc.inotify_add_watch(self.fd, directory.encode(),
                                                      IN_CREATE | IN_MOVED_TO) < 0:
            raise OSError(ctypes.get_errno(), "inotify")
        self.names = []

    def read(self):
        try:
            data = os.read(self.fd, 65536)
        except BlockingIOError:
            return self.names
        offset = 0
        while offset < len(data):
            _, _, _, length = struct.unpack_from("iIII", data, offset)
            name = data[offset + 16:offset + 16 + length].rstrip(b"\0").decode()
            self.names.append(name)
            offset += 16 + length
        return self.names

    def close(self):
        os.close(self.fd)


def html(request):
    return 200, [("Content-Type", "text/html; charset=utf-8")], PAGE.encode()


class KeysTest(unittest.TestCase):
    def wait_for(self, session, count, path=None, width=None):
        """The page's `count`-th report, which must show `path` at `width`."""
        reports = wait_until(lambda: len(session.service.reports) >= count and
                             session.service.reports, 20, what=f"report {count}")
        last = reports[count - 1]
        if path is not None:
            self.assertEqual(last["path"], path, reports)
        if width is not None:
            self.assertAlmostEqual(last["width"], width, delta=2, msg=reports)
        return last

    def test_navigation_reload_and_zoom_keys(self):
        with Session() as session:
            session.service.routes["/"] = html
            session.service.routes["/segunda"] = html
            program = session.start_program()
            window = session.window_of(program)
            self.wait_for(session, 1, "/", WIDTH)
            time.sleep(0.5)
            session.click(window, 150, 30)
            self.wait_for(session, 2, "/segunda")
            session.focus(window)

            steps = [(lambda: session.key("alt+Left"), "/"),
                     (lambda: session.key("alt+Right"), "/segunda"),
                     (lambda: session.click(window, 700, 400, button=8), "/"),
                     (lambda: session.click(window, 700, 400, button=9), "/segunda")]
            for count, (press, path) in enumerate(steps, start=3):
                press()
                self.wait_for(session, count, path)

            loads = len(session.service.requests_for("/segunda"))
            count = len(steps) + 2
            for keys in ("F5", "ctrl+r", "ctrl+shift+r"):
                session.key(keys)
                loads += 1
                count += 1
                self.wait_for(session, count, "/segunda")
                self.assertEqual(len(session.service.requests_for("/segunda")), loads, keys)
            last = session.service.requests_for("/segunda")[-1]
            self.assertIn("no-cache", (header(last, "Cache-Control") or "") +
                          (header(last, "Pragma") or ""))

            for keys, level in (("ctrl+plus", 1.1), ("ctrl+minus", 1.0), ("ctrl+minus", 0.9),
                                ("ctrl+0", 1.0), ("ctrl+KP_Add", 1.1)):
                session.key(keys)
                count += 1
                self.wait_for(session, count, width=WIDTH / level)
            # Ctrl and the wheel: one notch down, one up.
            for button, level in ((5, 1.0), (4, 1.1)):
                control = session.keycode("Control_L")
                xtest.fake_input(session.display, X.KeyPress, control)
                session.click(window, 700, 400, button=button)
                xtest.fake_input(session.display, X.KeyRelease, control)
                session.display.sync()
                count += 1
                self.wait_for(session, count, width=WIDTH / level)

            # Escape stops a load that is still under way: the page stays.
            session.service.routes["/lenta"] = lambda request: (time.sleep(4), html(request))[1]
            session.key("ctrl+0")
            count += 1
            self.wait_for(session, count, "/segunda", WIDTH)
            session.click(window, 150, 130)
            wait_until(lambda: session.service.requests_for("/lenta"), 10, what="the slow load")
            session.key("Escape")
            time.sleep(6)
            self.assertEqual(len(session.service.reports), count, session.service.reports)
            session.key("ctrl+KP_Add")
            self.wait_for(session, count + 1, "/segunda", WIDTH / 1.1)

            session.close(window)
            self.assertEqual(program.wait(30), 0)
            zoom = os.path.join(session.home, ".local", "share", "com.vidrana.desktop", "zoom")
            with open(zoom, encoding="utf-8") as f:
                self.assertAlmostEqual(float(f.read()), 1.1)

            session.service.reports.clear()
            again = session.start_program()
            session.window_of(again)
            self.wait_for(session, 1, "/", WIDTH / 1.1)
            session.close(session.window_of(again))
            self.assertEqual(again.wait(30), 0)

            # A damaged file means 100 %.
            with open(zoom, "w", encoding="utf-8") as f:
                f.write("grande")
            session.service.reports.clear()
            third = session.start_program()
            session.window_of(third)
            self.wait_for(session, 1, "/", WIDTH)
            session.close(session.window_of(third))
            self.assertEqual(third.wait(30), 0)

    def test_a_burst_of_zoom_steps_is_written_once(self):
        with Session() as session:
            session.service.routes["/"] = html
            program = session.start_program()
            window = session.window_of(program)
            self.wait_for(session, 1, "/", WIDTH)
            watch = FileWatch(os.path.join(session.home, ".local", "share",
                                             "com.vidrana.desktop"))
            session.callback(watch.close)
            session.focus(window)
            for _ in range(4):
                session.key("ctrl+plus")
            # Resizes close together may come to the page as one.
            wait_until(lambda: any(abs(r["width"] - WIDTH / 1.75) < 2
                                   for r in session.service.reports), 20, what="the last step")
            wait_until(lambda: "zoom" in watch.read(), 10, what="the zoom file")
            time.sleep(2)  # longer than any quiet time: a later write would show
            # The window's place is kept beside it, in a file of its own.
            self.assertEqual([n for n in watch.read() if n.startswith("zoom")],
                             ["zoom.new", "zoom"])
            zoom = os.path.join(session.home, ".local", "share", "com.vidrana.desktop", "zoom")
            with open(zoom, encoding="utf-8") as f:
                self.assertAlmostEqual(float(f.read()), 1.75)
            session.close(window)
            self.assertEqual(program.wait(30), 0)


if __name__ == "__main__":
    unittest.main()
