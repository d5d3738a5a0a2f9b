"""The web process confined by the engine's sandbox, in the real program under
Xvfb: its own mount namespace, nothing of the user's home outside the engine's
own directories; a file the user picks still uploads and the print dialog
opens."""
import os
import subprocess
import sys
import time
import unittest

from Xlib import X, XK
from Xlib.ext import xtest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from harness import Session, stderr_of, wait_until  # noqa: E402


def children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid:
            found.append(int(entry))
    return found


def descendants(pid):
    result = []
    for child in children(pid):
        result.append(child)
        result.extend(descendants(child))
    return result


def executable_name(pid):
    try:
        return os.path.basename(os.readlink(f"/proc/{pid}/exe"))
    except OSError:
        return ""


def bubblewrap_works():
    """Whether this machine lets bubblewrap make the namespaces the engine asks for."""
    try:
        return subprocess.run(
            ["/usr/bin/bwrap", "--unshare-uts", "--unshare-pid", "--unshare-ipc",
             "--unshare-net", "--die-with-parent", "--ro-bind", "/", "/", "--proc", "/proc",
             "--dev", "/dev", "--", "/bin/true"], stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10).returncode == 0
    except (OSError, subprocess.TimeoutExpired):
        return False


def mount_namespace(pid):
    return os.readlink(f"/proc/{pid}/ns/mnt")


def type_text(display, text):
    for char in text:
        keysym = XK.string_to_keysym(char) or XK.string_to_keysym(
            {"/": "slash", "-": "minus", ".": "period", "_": "underscore", "~": "asciitilde"}
            .get(char, char))
        keycode = display.keysym_to_keycode(keysym)
        shifted = display.keycode_to_keysym(keycode, 0) != keysym
        shift = display.keysym_to_keycode(XK.XK_Shift_L)
        if shifted:
            xtest.fake_input(display, X.KeyPress, shift)
        xtest.fake_input(display, X.KeyPress, keycode)
        xtest.fake_input(display, X.KeyRelease, keycode)
        if shifted:
            xtest.fake_input(display, X.KeyRelease, shift)
        display.sync()
        time.sleep(0.02)


def press(display, keysym_name):
    keycode = display.keysym_to_keycode(XK.string_to_keysym(keysym_name))
    xtest.fake_input(display, X.KeyPress, keycode)
    xtest.fake_input(display, X.KeyRelease, keycode)
    display.sync()


class WebProcessSandboxTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = Session()
        cls.session.__enter__()
        try:
            with open(os.path.join(HERE, "sandbox_page.html"), encoding="utf-8") as f:
                cls.session.service.page = f.read()
            cls.uploads = []

            def upload(request):
                cls.uploads.append(request)
                return 200, [("Content-Type", "text/plain")], b"ok"
            cls.session.service.routes["/upload"] = upload
            # Outside the engine's own directories, where the user keeps things.
            cls.secret = os.path.join(cls.session.home, "claves.txt")
            with open(cls.secret, "w") as f:
                f.write("secreto")
            cls.program = cls.session.start_program()
            cls.window = cls.session.window_of(cls.program)
            cls.session.service.wait_for_report("loaded")
            cls.web_processes = wait_until(
                lambda: [pid for pid in descendants(cls.program.pid)
                         if executable_name(pid) == "WebKitWebProcess"], 30,
                what="the web process")
        except BaseException:
            cls.session.__exit__(None, None, None)
            raise

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)

    def setUp(self):
        if not bubblewrap_works() and "confined" in self._testMethodName:
            # Where the system refuses, the program says so once and shows the page.
            self.assertIn("se muestra sin aislar", stderr_of(self.program))
            self.skipTest("bubblewrap cannot make its namespaces on this machine")

    def test_the_web_process_is_confined_in_a_mount_namespace_of_its_own(self):
        self.assertEqual(len(self.web_processes), 1)
        self.assertNotEqual(mount_namespace(self.web_processes[0]),
                            mount_namespace(self.program.pid))
        self.assertNotIn("sin aislar", stderr_of(self.program))

    def test_the_users_files_cannot_be_read_from_the_confined_web_process(self):
        # The same look from the program itself finds the file: the path is right.
        with open(f"/proc/{self.program.pid}/root{self.secret}") as f:
            self.assertEqual(f.read(), "secreto")
        with self.assertRaises((FileNotFoundError, PermissionError)):
            with open(f"/proc/{self.web_processes[0]}/root{self.secret}") as f:
                f.read()

    def click_for_dialog(self, x, y, what):
        """Clicks the page at (x, y) and gives back the dialog window that opens.
        A click that reaches the view before it takes input is lost, as a user's
        would be: click again, as a user would, while no dialog has opened."""
        display = self.session.display
        left, top, _, _ = self.session.geometry(self.window)

        def dialog():
            for window in display.screen().root.query_tree().children:
                if window.id != self.window.id and window.get_attributes().map_state == \
                        X.IsViewable and window.get_wm_name() is not None:
                    return window
            return None
        for _ in range(6):
            xtest.fake_input(display, X.MotionNotify, x=left + x, y=top + y)
            xtest.fake_input(display, X.ButtonPress, 1)
            xtest.fake_input(display, X.ButtonRelease, 1)
            display.sync()
            try:
                window = wait_until(dialog, 5, what=what)
                break
            except AssertionError:
                continue
        else:
            self.fail(f"no {what} opened")
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        display.sync()
        return window

    def test_a_file_the_user_picks_is_read_and_uploaded(self):
        picked = os.path.join(self.session.home, "plano.txt")
        with open(picked, "w") as f:
            f.write("puerta 90x210")
        display = self.session.display
        self.click_for_dialog(100, 100, "the file chooser")
        time.sleep(0.5)
        type_text(display, picked)
        time.sleep(0.5)
        press(display, "Return")
        report = self.session.service.wait_for_report("upload")["upload"]
        self.assertEqual(report, {"name": "plano.txt", "text": "puerta 90x210", "error": None,
                                  "status": 200})
        self.assertIn(b"puerta 90x210", self.uploads[0]["body"])

    def test_a_page_opens_the_print_dialog(self):
        self.click_for_dialog(100, 400, "the print dialog")
        time.sleep(0.5)
        press(self.session.display, "Escape")
        self.assertEqual(self.session.service.wait_for_report("printed"), {"printed": True})
        self.assertIsNone(self.program.poll())


if __name__ == "__main__":
    unittest.main()
