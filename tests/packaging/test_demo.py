"""`make demo`'s launcher, run directly under a private X server and session
bus: it serves the sample page and its feed on the origin it is given (this
test's own free port, which the program is handed), the program signs in, and closing the window stops everything the launcher started."""
import json
import os
import socket
import subprocess
import sys
import tempfile
import threading
import unittest
import urllib.error
import urllib.request
from urllib.parse import urlsplit

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from packaging_support import SOURCE_DIR, WM_CLASS, BareDesktop, wm_class  # noqa: E402
from harness import ORIGIN, PROGRAM, process_table, wait_until  # noqa: E402

LAUNCHER = os.path.join(SOURCE_DIR, "scripts", "demo.py")


def session_processes(session_id):
    """Pids of the processes still in the given session."""
    return [pid for pid, (_, _, session) in process_table().items() if session == session_id]


def fetch(path, cookie=None, method="GET"):
    request = urllib.request.Request(ORIGIN + path, method=method,
                                     headers={"Cookie": cookie} if cookie else {})
    try:
        with urllib.request.urlopen(request, timeout=10) as answer:
            return answer.status, answer.headers, answer.read()
    except urllib.error.HTTPError as error:
        return error.code, error.headers, error.read()


class DemoLauncherTest(unittest.TestCase):
    def test_serves_signs_in_and_stops_everything_when_the_window_closes(self):
        with BareDesktop() as desktop:
            scratch = tempfile.mkdtemp(dir=desktop.directory)
            launcher = subprocess.Popen(
                ["/usr/bin/python3", LAUNCHER, PROGRAM, ORIGIN],
                env=desktop.environment(TMPDIR=scratch), stdin=subprocess.DEVNULL,
                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                start_new_session=True)
            desktop.programs.append(launcher)
            lines = []
            reader = threading.Thread(target=lambda: lines.extend(launcher.stdout), daemon=True)
            reader.start()
            wait_until(lambda: any("iniciado sesión" in line for line in lines), 60,
                       what="the page to sign in")

            # The feed wants a signed-in session and brings new unread
            # notices on every request.
            self.assertEqual(fetch("/notifications")[0], 401)
            status, headers, _ = fetch("/iniciar-sesion", method="POST")
            self.assertEqual(status, 200)
            cookie = headers["Set-Cookie"].split(";", 1)[0]
            answers = []
            for _ in range(2):
                status, _, body = fetch("/notifications", cookie)
                self.assertEqual(status, 200)
                answers.append(json.loads(body))
            self.assertTrue(all(answer["success"] for answer in answers))
            first, second = ({r["id"]: r for r in answer["data"]} for answer in answers)
            new = [second[i] for i in sorted(set(second) - set(first))]
            self.assertEqual(len(new), 2)
            self.assertTrue(all(min(r["id"] for r in new) > i for i in first))
            self.assertTrue(all(not r["is_read"] and r["title"] and r["body"] for r in new))

            def window():
                for child in desktop.display.screen().root.query_tree().children:
                    try:
                        if wm_class(child) and wm_class(child)[1] == WM_CLASS and \
                                child.get_attributes().map_state == 2:  # IsViewable
                            return child
                    except Exception:
                        continue
                return None
            desktop.close(wait_until(window, 30, what="the demo's window"))

            self.assertEqual(launcher.wait(30), 0, "".join(lines))
            reader.join(10)
            self.assertIn("ventana cerrada", "".join(lines))
            # The engine's helper processes end on their own once the program
            # has gone.
            wait_until(lambda: not session_processes(launcher.pid), 15,
                       what="the demo's processes to end")
            self.assertEqual(os.listdir(scratch), [])
            # The service's port is free again.
            with socket.socket() as probe:
                probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
                probe.bind((urlsplit(ORIGIN).hostname, urlsplit(ORIGIN).port))


if __name__ == "__main__":
    unittest.main()
