#!/usr/bin/python3
"""Two instances side by side for ten minutes: the test build started twice,
a few seconds apart, with one HOME, one runtime folder and the engine's
sandbox where the system allows it, against one feed that gains a new unread
record every cycle. Checks that both programs and both web processes live
the whole run (no web process replaced, no page loaded again, nothing about
the display on standard error), and that every record that arrived after the
first fetch was shown exactly once, by one instance.

Run by hand (about eleven minutes). The mock service listens on the port of
the origin the program was built against (read from the CMakeCache.txt beside
it), which that build's GUI tests share: the script holds
/tmp/vidrana-mock-port-<port>.lock while it runs (do not wrap it in flock(1))."""
import argparse
import collections
import json
import os
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
sys.path.insert(0, HERE)
import harness  # noqa: E402
import mock_port  # noqa: E402
import proctree  # noqa: E402

FEED_PERIOD = 45.0
SAMPLE_EVERY = 2.0

PAGE = """<!doctype html><title>app</title><script>
fetch("/signin").then(() => fetch("/report", {method: "POST", body: '{"signed_in": true}'}));
</script>"""


class Feed:
    """Records 1 to 5 at the start, then one more each cycle; remembers when
    each was added."""

    def __init__(self, mock):
        self.lock = threading.Lock()
        self.records = [self.record(i) for i in range(1, 6)]
        self.added = {}  # id -> monotonic time
        mock.page = PAGE
        mock.routes["/notifications"] = self.answer
        mock.routes["/signin"] = lambda r: (
            200, [("Set-Cookie", "session=two; Path=/; HttpOnly; Max-Age=86400")], b"ok")

    @staticmethod
    def record(i):
        return {"id": i, "is_read": False, "title": f"Pedido {i}", "body": ""}

    def answer(self, request):
        with self.lock:
            body = json.dumps({"success": True, "data": self.records[-50:]}).encode()
        return 200, [("Content-Type", "application/json")], body

    def add(self):
        with self.lock:
            new_id = self.records[-1]["id"] + 1
            self.records.append(self.record(new_id))
            self.added[new_id] = time.monotonic()


def web_processes(pid):
    return sorted(p for p in proctree.tree(pid) if proctree.name(p).startswith("WebKitWebProc"))


def sandboxed(program_pid, web_pid):
    try:
        return os.readlink(f"/proc/{program_pid}/ns/mnt") != os.readlink(f"/proc/{web_pid}/ns/mnt")
    except OSError:
        return None


def main():
    default_program = os.path.join(ROOT, "build", "vidrana-desktop-test")
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--minutes", type=float, default=10, help="length of the run (default 10)")
    parser.add_argument("--gap", type=float, default=5,
                        help="seconds between the two starts (default 5)")
    parser.add_argument("--program", default=os.environ.get("VIDRANA_TEST_PROGRAM",
                                                            default_program))
    options = parser.parse_args()
    if not os.access(options.program, os.X_OK):
        parser.error(f"not an executable: {options.program}")

    mock_port.use_origin(mock_port.origin_of_build(options.program))
    with mock_port.port_lock():
        with mock_port.open_session(with_recorder=True) as session:
            feed = Feed(session.service)
            started = time.monotonic()
            programs = [session.start_program(program=options.program)]
            time.sleep(options.gap)
            programs.append(session.start_program(program=options.program))
            end = started + options.minutes * 60
            # New records arrive halfway between the two instances' fetches.
            next_record = started + FEED_PERIOD + FEED_PERIOD / 2
            web_seen = [collections.OrderedDict() for _ in programs]  # pid -> first seen
            without_web = [0 for _ in programs]
            confined = set()
            while time.monotonic() < end:
                now = time.monotonic()
                if now >= next_record:
                    feed.add()
                    next_record += FEED_PERIOD
                for index, program in enumerate(programs):
                    if program.poll() is not None:
                        continue
                    found = web_processes(program.pid)
                    if not found and now - started > 15:
                        without_web[index] += 1
                    for pid in found:
                        web_seen[index].setdefault(pid, round(now - started))
                        confined.add(sandboxed(program.pid, pid))
                time.sleep(SAMPLE_EVERY)

            alive = [program.poll() is None for program in programs]
            fetches = [r["time"] for r in session.service.requests_for("/notifications")]
            page_loads = len(session.service.requests_for("/"))
            calls = session.recorder.calls()
            updates = session.recorder.launcher_updates()
            stderr = [harness.stderr_of(program) for program in programs]
            pids = [program.pid for program in programs]

    # Due: added after the first fetch (the baseline) and well before the last
    # one, which both instances make within `gap` seconds of each other.
    first_fetch = fetches[0] if fetches else float("inf")
    last_fetch = fetches[-1] if fetches else float("-inf")
    after_baseline = {i for i, t in feed.added.items() if t > first_fetch + 1}
    due = sorted(i for i in after_baseline if feed.added[i] < last_fetch - options.gap - 5)
    shown = collections.Counter(c["summary"] for c in calls)
    deliverers = sorted({c["pid"] for c in calls})
    publishers = sorted({u["pid"] for u in updates})
    twice = sorted(title for title, n in shown.items() if n > 1)
    missing = [i for i in due if shown[f"Pedido {i}"] == 0]
    unexpected = sorted(t for t in shown if t not in {f"Pedido {i}" for i in after_baseline})
    display_lines = [[line for line in text.splitlines()
                      if "display" in line.lower() or "crash" in line.lower()] for text in stderr]

    print(f"run: {options.minutes:g} min, second start after {options.gap:g} s; "
          f"web processes sandboxed: {sorted(confined, key=str)}")
    print(f"{'instance':>8} {'pid':>8} {'alive':>6} {'web processes (pid@s)':<34}"
          f"{'without one':>12}  stderr about display or crashes")
    for index, pid in enumerate(pids):
        web = ", ".join(f"{p}@{t}" for p, t in web_seen[index].items()) or "none"
        print(f"{index + 1:>8} {pid:>8} {'yes' if alive[index] else 'no':>6} {web:<34}"
              f"{without_web[index]:>12}  {len(display_lines[index])}")
        for line in display_lines[index][:5]:
            print(f"{'':>10}{line}")
    print(f"page loads: {page_loads}; feed fetches: {len(fetches)}; records due: {len(due)}; "
          f"notifications: {len(calls)} from pids {deliverers}; shown twice: {twice}; "
          f"never shown: {missing}; not new: {unexpected}; launcher counts: {len(updates)} "
          f"from pids {publishers}")

    reasons = []
    if not all(alive):
        reasons.append("an instance ended")
    if any(len(seen) != 1 for seen in web_seen):
        reasons.append("a web process was missing or replaced")
    if any(without_web):
        reasons.append("an instance was without a web process for a while")
    if page_loads != 2:
        reasons.append(f"the page was loaded {page_loads} times, not twice")
    if any(display_lines):
        reasons.append("standard error speaks of the display or a crash")
    if twice or missing or unexpected:
        reasons.append("records were not each shown once")
    if len(deliverers) > 1 or len(publishers) > 1:
        reasons.append("more than one instance delivered")
    print("verdict: steady" if not reasons else "verdict: NOT steady: " + "; ".join(reasons))
    return 0 if not reasons else 1


if __name__ == "__main__":
    sys.exit(main())
