#!/usr/bin/python3
"""Long run: the program (test build) over many feed cycles against a mock
service whose answers change every cycle, with a private session bus and the
recording notification server. At each cycle it samples the program's open
descriptors, threads and resident memory; at the end it prints the samples
and whether they stay flat after warm-up.

Run by hand (about half an hour with the default 36 cycles of 45 s). The
mock service listens on the port of the origin that the program was built
against (read from the CMakeCache.txt beside it), which that build's GUI tests
share: the script holds /tmp/vidrana-mock-port-<port>.lock while it runs (so
do not wrap it in flock(1) yourself)."""
import argparse
import json
import os
import statistics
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

# The page signs in on load, then follows the service's commands: each new
# command number is acted on once.
PAGE = """<!doctype html><title>app</title><script>
let done = 0;
fetch("/signin").then(() => fetch("/report", {method: "POST", body: '{"signed_in": true}'}));
setInterval(async () => {
  const [number, command] = (await (await fetch("/command")).text()).split(" ");
  if (Number(number) <= done) return;
  done = Number(number);
  await fetch("/" + command);
  fetch("/report", {method: "POST", body: JSON.stringify({done: command, number: done})});
}, 1000);
</script>"""

# What the service does during each cycle after the first (which finds the
# initial records and only takes the baseline), in turn.
SCENARIOS = ["new records", "some read", "server error", "invalid JSON", "new records",
             "sign out", "sign in", "empty data", "new records", "not found"]


def scenario_of(cycle):
    return "baseline" if cycle == 1 else SCENARIOS[(cycle - 2) % len(SCENARIOS)]


class Service:
    """The varying feed: a growing list of records and the answer of this cycle."""

    def __init__(self, mock):
        self.lock = threading.Lock()
        self.records = [self.record(i) for i in range(1, 6)]
        self.next_id = 6
        self.answer = "records"
        self.command = (0, "none")
        mock.page = PAGE
        mock.routes["/notifications"] = self.feed
        mock.routes["/command"] = self.send_command
        mock.routes["/signin"] = lambda r: (
            200, [("Set-Cookie", "session=soak; Path=/; HttpOnly; Max-Age=86400")], b"ok")
        mock.routes["/signout"] = lambda r: (
            200, [("Set-Cookie", "session=; Path=/; Max-Age=0")], b"ok")

    @staticmethod
    def record(i, read=False):
        return {"id": i, "is_read": read, "title": f"Pedido {i}",
                "body": f"Cliente <b>{i}</b> &amp; compañía"}

    def feed(self, request):
        with self.lock:
            answer, records = self.answer, list(self.records)
        json_type = [("Content-Type", "application/json")]
        if answer == "error":
            return 500, [("Content-Type", "text/plain")], b"internal error"
        if answer == "invalid":
            return 200, json_type, b'{"success": true, "data": [{"id": 1,'
        if answer == "empty":
            return 200, json_type, json.dumps({"success": True, "data": []}).encode()
        if answer == "missing":
            return 404, [("Content-Type", "text/plain")], b"not found"
        return 200, json_type, json.dumps({"success": True, "data": records}).encode()

    def send_command(self, request):
        with self.lock:
            number, command = self.command
        return 200, [("Content-Type", "text/plain")], f"{number} {command}".encode()

    def apply(self, scenario):
        with self.lock:
            self.answer = "records"
            if scenario == "new records":
                count = 1 + self.next_id % 5
                self.records += [self.record(self.next_id + k) for k in range(count)]
                self.next_id += count
                self.records = self.records[-50:]
            elif scenario == "some read":
                self.records = [self.record(r["id"], read=(r["id"] % 2 == 0))
                                for r in self.records]
            elif scenario == "server error":
                self.answer = "error"
            elif scenario == "invalid JSON":
                self.answer = "invalid"
            elif scenario == "empty data":
                self.answer = "empty"
            elif scenario == "not found":
                self.answer = "missing"
            elif scenario in ("sign out", "sign in"):
                self.command = (self.command[0] + 1, scenario.replace(" ", ""))


def sample(pid):
    children = [p for p in proctree.tree(pid) if p != pid]
    return {"fds": proctree.open_descriptors(pid), "threads": proctree.threads(pid),
            "rss_mib": proctree.rss_kib(pid) / 1024,
            "children_rss_mib": sum(proctree.rss_kib(p) for p in children) / 1024}


def verdict(samples, warmup, fd_slack, thread_slack, rss_tolerance):
    """Flat when the last third after warm-up is no higher than the first third
    by more than the slack: a leak of one descriptor or thread a cycle, or of
    memory at a steady rate, shows as a rise between the two."""
    steady = samples[warmup:]
    if len(steady) < 3:
        return False, [f"too few cycles after a warm-up of {warmup} to judge"]
    third = max(1, len(steady) // 3)
    first, last = steady[:third], steady[-third:]
    reasons = []
    for key, slack, unit in (("fds", fd_slack, ""), ("threads", thread_slack, "")):
        a, b = max(s[key] for s in first), max(s[key] for s in last)
        if b > a + slack:
            reasons.append(f"{key} rose from {a}{unit} to {b}{unit} (slack {slack})")
    a = statistics.median(s["rss_mib"] for s in first)
    b = statistics.median(s["rss_mib"] for s in last)
    if b > a * (1 + rss_tolerance):
        reasons.append(f"RSS rose from {a:.1f} MiB to {b:.1f} MiB "
                       f"(tolerance {rss_tolerance * 100:.0f} %)")
    return not reasons, reasons


def main():
    default_program = os.path.join(ROOT, "build", "vidrana-desktop-test")
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cycles", type=int, default=36, help="feed cycles (default 36)")
    parser.add_argument("--warmup", type=int, default=None,
                        help="cycles left out of the verdict (default: a sixth, at least 1)")
    parser.add_argument("--fd-slack", type=int, default=2)
    parser.add_argument("--thread-slack", type=int, default=2)
    parser.add_argument("--rss-tolerance", type=float, default=0.05,
                        help="allowed relative RSS rise (default 0.05)")
    parser.add_argument("--program", default=os.environ.get("VIDRANA_TEST_PROGRAM",
                                                            default_program))
    options = parser.parse_args()
    if options.cycles < 1:
        parser.error("cycles must be at least 1")
    warmup = options.warmup if options.warmup is not None else max(1, options.cycles // 6)
    if not os.access(options.program, os.X_OK):
        parser.error(f"not an executable: {options.program}")

    mock_port.use_origin(mock_port.origin_of_build(options.program))
    with mock_port.port_lock():
        with mock_port.open_session(with_recorder=True) as session:
            service = Service(session.service)
            started = time.monotonic()
            process = session.start_program(program=options.program)
            session.service.wait_for_report("signed_in", timeout=60)
            samples = []
            for cycle in range(1, options.cycles + 1):
                # Sample midway between fetches, when the cycle's work is over,
                # then set up what the next fetch will find.
                wake = started + FEED_PERIOD * cycle + FEED_PERIOD / 2
                while time.monotonic() < wake:
                    if process.poll() is not None:
                        raise SystemExit(f"the program exited with {process.returncode}:\n"
                                         f"{harness.stderr_of(process)[-3000:]}")
                    time.sleep(min(1.0, max(0.0, wake - time.monotonic())))
                scenario = scenario_of(cycle)
                values = sample(process.pid)
                values.update(cycle=cycle, scenario=scenario,
                              fetches=len(session.service.requests_for("/notifications")),
                              shown=len(session.recorder.calls()))
                samples.append(values)
                print(f"  cycle {cycle}: after '{scenario}': fds {values['fds']}, threads "
                      f"{values['threads']}, RSS {values['rss_mib']:.1f} MiB, fetches "
                      f"{values['fetches']}, notifications {values['shown']}",
                      file=sys.stderr, flush=True)
                service.apply(scenario_of(cycle + 1))
            alive = process.poll() is None

    print(f"{'cycle':>5} {'answer in this cycle':<22}{'fds':>5}{'threads':>9}{'RSS MiB':>9}"
          f"{'child RSS':>11}{'fetches':>9}{'shown':>7}")
    for s in samples:
        print(f"{s['cycle']:>5} {s['scenario']:<22}{s['fds']:>5}{s['threads']:>9}"
              f"{s['rss_mib']:>9.1f}{s['children_rss_mib']:>11.1f}{s['fetches']:>9}"
              f"{s['shown']:>7}")
    flat, reasons = verdict(samples, warmup, options.fd_slack, options.thread_slack,
                            options.rss_tolerance)
    print(f"warm-up: {warmup} cycles; program alive at the end: {'yes' if alive else 'no'}")
    if flat and alive:
        print("verdict: flat after warm-up")
    else:
        print("verdict: NOT flat after warm-up: " + "; ".join(reasons or ["the program died"]))
    return 0 if flat and alive else 1


if __name__ == "__main__":
    sys.exit(main())
