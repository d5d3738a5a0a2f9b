"""The program's main window, run for real under Xvfb against the mock service."""
import os
import signal
import stat
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import harness  # noqa: E402
from harness import (DESKTOP_USER_AGENT, Session, descendants, header, process_table,  # noqa: E402
                     stderr_of, wait_until)

ICON_PNG = os.path.join(os.path.dirname(__file__), "..", "..", "icons", "32x32.png")

REPORTING_PAGE = """<!doctype html><html><head><title>Original title</title></head><body>
<script>
document.title = "Changed by the page";
fetch("/report", {method: "POST", body: JSON.stringify({
  user_agent: navigator.userAgent, title: document.title})});
</script></body></html>"""


def png_rgba(path):
    import gi
    gi.require_version("GdkPixbuf", "2.0")
    from gi.repository import GdkPixbuf
    pixbuf = GdkPixbuf.Pixbuf.new_from_file(path)
    data = pixbuf.get_pixels()
    stride = pixbuf.get_rowstride()
    width, height = pixbuf.get_width(), pixbuf.get_height()
    return width, height, b"".join(data[y * stride:y * stride + width * 4] for y in range(height))


class MainWindowTest(unittest.TestCase):
    def test_window_user_agent_title_icon_and_close(self):
        with Session() as session:
            session.service.page = REPORTING_PAGE
            program = session.start_program()
            window = session.window_of(program)

            x, y, width, height = session.geometry(window)
            self.assertEqual((width, height), (1360, 860))
            self.assertEqual((x, y), ((1920 - 1360) // 2, (1080 - 860) // 2))
            hints = window.get_wm_normal_hints()
            self.assertEqual((hints.min_width, hints.min_height), (900, 600))

            report = session.service.wait_for_report("user_agent")
            self.assertEqual(report["user_agent"], DESKTOP_USER_AGENT)
            self.assertEqual(report["title"], "Changed by the page")
            first = session.service.requests[0]
            self.assertEqual((first["method"], first["path"]), ("GET", "/"))
            self.assertEqual(header(first, "User-Agent"), DESKTOP_USER_AGENT)
            self.assertEqual(len(DESKTOP_USER_AGENT), 130)
            # Give a title change every chance to propagate before checking.
            time.sleep(0.5)
            self.assertEqual(session.title(window), "Vidrana")

            icon = window.get_full_property(session.display.intern_atom("_NET_WM_ICON"),
                                            harness.Xatom.CARDINAL)
            self.assertIsNotNone(icon)
            values = list(icon.value)
            self.assertEqual(values[:2], [32, 32])
            _, _, rgba = png_rgba(ICON_PNG)
            # _NET_WM_ICON holds ARGB words; compare the top-left pixel.
            argb = values[2]
            self.assertEqual(((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, argb >> 24),
                             tuple(rgba[:4]))

            session.close(window)
            self.assertEqual(program.wait(30), 0)
            self.assertEqual(stderr_of(program).count("CRITICAL"), 0, stderr_of(program))

    def test_session_cookies_survive_a_restart_in_a_private_directory(self):
        with Session() as session:
            def set_cookies(request):
                return 200, [("Content-Type", "text/html"),
                             ("Set-Cookie", "sid=s3cr3t; Max-Age=86400; Path=/; HttpOnly"),
                             ("Set-Cookie", "pref=es; Max-Age=86400; Path=/")], b"<p>signed in</p>"
            session.service.routes["/"] = set_cookies
            first = session.start_program()
            session.window_of(first)
            wait_until(lambda: session.service.requests_for("/"), 30, what="the first load")
            # The network process writes the cookie store on its own time.
            directory = os.path.join(session.home, ".local", "share", "com.vidrana.desktop")

            def stored():
                for name in os.listdir(directory):
                    if not name.startswith("cookies"):
                        continue
                    with open(os.path.join(directory, name), "rb") as f:
                        if b"s3cr3t" in f.read():
                            return True
                return False
            wait_until(stored, 30, what="the cookie to reach the store")
            session.close(session.window_of(first))
            self.assertEqual(first.wait(30), 0)

            second = session.start_program()
            session.window_of(second)
            loads = wait_until(lambda: len(session.service.requests_for("/")) >= 2 and
                               session.service.requests_for("/"), 30, what="the second load")
            cookie_line = header(loads[1], "Cookie") or ""
            self.assertIn("sid=s3cr3t", cookie_line)
            self.assertIn("pref=es", cookie_line)
            self.assertEqual(stat.S_IMODE(os.stat(directory).st_mode), 0o700)
            self.assertEqual(stat.S_IMODE(os.stat(os.path.join(directory, "cookies")).st_mode),
                             0o600)
            session.close(session.window_of(second))
            self.assertEqual(second.wait(30), 0)

    def test_xdg_data_home_names_the_data_directory(self):
        with Session() as session:
            data_home = os.path.join(session.directory, "data")
            program = session.start_program(XDG_DATA_HOME=data_home)
            session.window_of(program)
            cookies = os.path.join(data_home, "com.vidrana.desktop", "cookies")
            wait_until(lambda: os.path.exists(cookies), 30, what="the cookie file")
            self.assertFalse(os.path.exists(os.path.join(session.home, ".local")))
            session.close(session.window_of(program))
            self.assertEqual(program.wait(30), 0)

    def test_arguments_change_nothing_and_instances_run_side_by_side(self):
        with Session() as session:
            plain = session.start_program()
            with_args = session.start_program(
                ["--help", "--version", "http://127.0.0.2:1/", "--display=:99"])
            windows = [session.window_of(plain), session.window_of(with_args)]
            # Named after the desktop entry, whatever the executable's name.
            for window in windows:
                self.assertEqual(window.get_wm_class(),
                                 ("com.vidrana.desktop", "Com.vidrana.desktop"))
            for window in windows:
                self.assertEqual(session.geometry(window)[2:], (1360, 860))
                self.assertEqual(session.title(window), "Vidrana")
            wait_until(lambda: len(session.service.requests_for("/")) >= 2, 30,
                       what="both instances to load the origin")
            self.assertEqual(plain.poll(), None)
            self.assertEqual(with_args.poll(), None)
            for program, window in zip((plain, with_args), windows):
                session.close(window)
                self.assertEqual(program.wait(30), 0)

    def test_no_display_aborts_with_the_toolkit_message(self):
        with Session() as session:
            program = session.start_program(DISPLAY=None, WAYLAND_DISPLAY=None)
            self.assertEqual(program.wait(30), -signal.SIGABRT)
            self.assertIn("Failed to initialize gtk backend!", stderr_of(program))
            self.assertEqual(session.service.requests, [])

    def test_a_runtime_directory_with_no_room_for_the_engines_sockets(self):
        with Session() as session:
            # 90 bytes: the engine's socket names under it would not fit an address.
            runtime = os.path.join(session.directory, "r")
            runtime += "r" * (90 - len(runtime))
            os.mkdir(runtime, 0o700)
            session.service.page = """<!doctype html><script>fetch("/report",
              {method: "POST", body: JSON.stringify({loaded: 1})});</script>"""
            program = session.start_program(XDG_RUNTIME_DIR=runtime)
            window = session.window_of(program)
            session.service.wait_for_report("loaded")

            def web_process():
                table = process_table()
                return [pid for pid in descendants(program.pid, table)
                        if table[pid][0].startswith("WebKitWebProces")]
            pid = wait_until(web_process, 10, what="the web process")[0]
            self.assertEqual(os.readlink(f"/proc/{pid}/ns/mnt"),
                             os.readlink(f"/proc/{program.pid}/ns/mnt"))
            session.close(window)
            self.assertEqual(program.wait(30), 0)
            err = stderr_of(program)
            self.assertEqual(err.count("se muestra sin aislar"), 1, err)


if __name__ == "__main__":
    unittest.main()
