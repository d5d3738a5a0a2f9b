"""End to end: the real program polls the mock service's feed with the page's
session cookie and shows new unread items on a recording notification server."""
import json
import os
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import DESKTOP_USER_AGENT, PROGRAM, Session, header, wait_until  # noqa: E402

SIGN_IN_PAGE = """<!doctype html><title>app</title><script>
fetch("/signin").then(() => fetch("/report", {method: "POST", body: '{"signed_in": true}'}));
setInterval(async () => {
  const command = await (await fetch("/command")).text();
  if (command === "signout") {
    await fetch("/signout");
    fetch("/report", {method: "POST", body: '{"signed_out": true}'});
  }
}, 300);
</script>"""


class FeedPollerTest(unittest.TestCase):
    def test_baseline_then_three_newest_and_a_summary_then_nothing_after_sign_out(self):
        with Session(with_recorder=True) as session:
            service = session.service
            state = {"records": [], "command": ""}
            lock = threading.Lock()

            def feed(request):
                with lock:
                    body = json.dumps({"success": True, "data": state["records"]})
                return 200, [("Content-Type", "application/json")], body.encode()

            def command(request):
                with lock:
                    return 200, [("Content-Type", "text/plain")], state["command"].encode()

            service.page = SIGN_IN_PAGE
            service.routes["/notifications"] = feed
            service.routes["/command"] = command
            service.routes["/signin"] = lambda r: (
                200, [("Set-Cookie", "session=abc123; Path=/; HttpOnly; Max-Age=3600")], b"ok")
            service.routes["/signout"] = lambda r: (
                200, [("Set-Cookie", "session=; Path=/; Max-Age=0")], b"ok")

            def records(ids):
                return [{"id": i, "is_read": False, "title": f"Pedido {i}",
                         "body": f"Cuerpo <b>{i}</b> ñ"} for i in ids]

            with lock:
                state["records"] = records(range(1, 11))
            started = time.monotonic()
            program = session.start_program()
            window = session.window_of(program)
            service.wait_for_report("signed_in")

            # First cycle: about 45 s after start, only the baseline.
            first = wait_until(lambda: service.requests_for("/notifications"), 70,
                               interval=0.5, what="the first feed request")[0]
            self.assertGreaterEqual(first["time"] - started, 44)
            self.assertEqual(first["method"], "GET")
            self.assertEqual(first["path"], "/notifications")
            self.assertEqual(header(first, "Cookie"), "session=abc123")
            self.assertEqual(header(first, "Accept"), "application/json")
            self.assertEqual(header(first, "X-Requested-With"), "XMLHttpRequest")
            self.assertEqual(header(first, "User-Agent"), DESKTOP_USER_AGENT)
            self.assertIsNone(header(first, "Accept-Encoding"))
            with lock:
                state["records"] = records(range(1, 17))
            time.sleep(2)
            self.assertEqual(session.recorder.calls(), [])

            # Second cycle: six new records, three shown and a summary of three.
            wait_until(lambda: len(service.requests_for("/notifications")) >= 2, 60,
                       interval=0.5, what="the second feed request")
            calls = wait_until(lambda: len(session.recorder.calls()) >= 4 and
                               session.recorder.calls(), 15, what="four notifications")
            time.sleep(1)
            self.assertEqual(len(session.recorder.calls()), 4)
            self.assertEqual({(c["summary"], c["body"]) for c in calls},
                             {("Pedido 14", "Cuerpo <b>14</b> ñ"),
                              ("Pedido 15", "Cuerpo <b>15</b> ñ"),
                              ("Pedido 16", "Cuerpo <b>16</b> ñ"),
                              ("Vidrana", "Y 3 notificaciones más…")})
            name = os.path.basename(PROGRAM)
            for call in calls:
                self.assertEqual((call["app_name"], call["app_icon"]), (name, name))
                self.assertEqual((call["replaces_id"], call["expire_timeout"]), (0, -1))
            second_time = service.requests_for("/notifications")[1]["time"]

            # Sign out: the next cycle finds no cookie and sends nothing.
            with lock:
                state["command"] = "signout"
            service.wait_for_report("signed_out")
            remaining = second_time + 45 + 8 - time.monotonic()
            time.sleep(max(remaining, 0))
            self.assertEqual(len(service.requests_for("/notifications")), 2)
            self.assertEqual(len(session.recorder.calls()), 4)

            session.close(window)
            self.assertEqual(program.wait(30), 0)


if __name__ == "__main__":
    unittest.main()
