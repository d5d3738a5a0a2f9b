"""Two instances of the real program side by side, one HOME and one runtime
folder, polling one feed: only one of them shows each new item and the unread
count on the launcher; when it is killed the other goes on from what was
shown, and hides the count when it closes."""
import json
import os
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import Session, descendants, stderr_of, wait_until  # noqa: E402

SIGN_IN_PAGE = """<!doctype html><title>app</title><script>
fetch("/signin").then(() => fetch("/report", {method: "POST", body: '{"signed_in": true}'}));
</script>"""

# Started this long after the first, so that the two poll at times well apart
# and take turns on the feed: the first fetch of each period is the first
# instance's.
SECOND_START_DELAY = 20


def feed(highest, read_up_to):
    return [{"id": i, "is_read": i <= read_up_to, "title": f"Pedido {i}", "body": ""}
            for i in range(1, highest + 1)]


# What the n-th fetch of the feed gets, whoever makes it.
FEED_SCRIPT = [
    feed(5, 2),   # 1, first instance: only its baseline; 3 unread
    feed(5, 2),   # 2, second instance: only its baseline, and it does not hold the lock
    feed(6, 2),   # 3, first: shows 6
    feed(7, 2),   # 4, second: sees 7 before the first does; shows nothing
    feed(8, 6),   # 5, first: shows 7 and 8; 3 to 6 were read meanwhile
    # the first instance is killed here
    feed(9, 6),   # 6, second: takes over; shows 9, and neither 7 nor 8 again
    feed(10, 9),  # 7, second: shows 10
]


class TwoInstancesTest(unittest.TestCase):
    def test_each_item_once_from_the_lock_holder_then_from_the_other_after_a_kill(self):
        with Session(with_recorder=True) as session:
            service = session.service
            fetches = []
            lock = threading.Lock()

            def notifications(request):
                with lock:
                    fetches.append(request["time"])
                    records = FEED_SCRIPT[min(len(fetches), len(FEED_SCRIPT)) - 1]
                body = json.dumps({"success": True, "data": records}).encode()
                return 200, [("Content-Type", "application/json")], body

            service.page = SIGN_IN_PAGE
            service.routes["/notifications"] = notifications
            service.routes["/signin"] = lambda r: (
                200, [("Set-Cookie", "session=abc123; Path=/; HttpOnly; Max-Age=3600")], b"ok")

            first = session.start_program()
            session.window_of(first)
            time.sleep(SECOND_START_DELAY)
            second = session.start_program()
            second_window = session.window_of(second)
            wait_until(lambda: len(service.reports) >= 2, 30, what="both pages signed in")

            def fetched(count, timeout=70):
                wait_until(lambda: len(fetches) >= count, timeout, interval=0.2,
                           what=f"fetch {count} of the feed")

            def shown():
                return [(call["summary"], call["pid"]) for call in session.recorder.calls()]

            fetched(2)
            # Both web processes are up, each under its own program.
            for program in (first, second):
                self.assertTrue(any(name.startswith("WebKitWebProc") for name in
                                    (process_name(pid) for pid in descendants(program.pid))),
                                stderr_of(program))
            fetched(3)
            wait_until(lambda: len(shown()) >= 1, 15, what="item 6")
            fetched(5, timeout=100)
            wait_until(lambda: len(shown()) >= 3, 15, what="items 7 and 8")
            self.assertEqual(len(fetches), 5, "the second instance fetched before the kill")
            first.kill()
            first.wait(10)

            fetched(6)
            wait_until(lambda: len(shown()) >= 4, 15, what="item 9")
            fetched(7, timeout=60)
            wait_until(lambda: len(shown()) >= 5, 15, what="item 10")
            time.sleep(3)
            self.assertEqual(sorted(shown()[:3]), [("Pedido 6", first.pid), ("Pedido 7", first.pid),
                                                   ("Pedido 8", first.pid)])
            self.assertEqual(shown()[3:], [("Pedido 9", second.pid), ("Pedido 10", second.pid)])
            # Steady: each page was loaded once, and never again.
            self.assertEqual(len(service.requests_for("/")), 2)

            session.close(second_window)
            self.assertEqual(second.wait(30), 0, stderr_of(second))
            wait_until(lambda: len(session.recorder.launcher_updates()) >= 6, 10,
                       what="the hide at exit")
            time.sleep(1)
            updates = session.recorder.launcher_updates()
            self.assertEqual(
                [(u["pid"], u["properties"]["count"][1], u["properties"]["count-visible"][1])
                 for u in updates],
                [(first.pid, 3, True), (first.pid, 4, True), (first.pid, 2, True),
                 (second.pid, 3, True), (second.pid, 1, True),
                 (second.pid, 0, False)])
            for update in updates:
                self.assertEqual(update["signature"], "sa{sv}")
                self.assertEqual(update["app_uri"], "application://com.vidrana.desktop.desktop")
                self.assertEqual(update["properties"]["count"][0], "Int64")
                self.assertEqual(update["properties"]["count-visible"][0], "Boolean")
                self.assertEqual(set(update["properties"]), {"count", "count-visible"})
            # One connection per process for all its counts.
            self.assertEqual(len({u["sender"] for u in updates[:3]}), 1)
            self.assertEqual(len({u["sender"] for u in updates[3:]}), 1)


def process_name(pid):
    try:
        with open(f"/proc/{pid}/comm", encoding="utf-8") as f:
            return f.read().strip()
    except OSError:
        return ""


if __name__ == "__main__":
    unittest.main()
