#!/usr/bin/python3
"""A day in an hour: the program and MiniBrowser side by side on the heavy application.

Both load the heavy single-page application (bench/heavy_page.py) from the
mock service, each under its own private Xvfb at the same page area, and run
its navigation loop at one view a second (thousands of in-app navigations
through 400 distinct images, with a clock ticking every second); the program
also polls the feed every 45 s, which gains an unread record each time, with
the recording notification server on its session bus. Every minute the
script samples, per process of each tree (UI, web, network), private memory,
open descriptors and threads. At the end it prints the samples and, after
the warm-up, the growth per hour of each process's private memory (a least
squares slope), the final web content memory against MiniBrowser's, and how
far descriptors and threads moved.

The mock service listens on the port of the origin that the program was built
against (read from the CMakeCache.txt beside it), which that build's GUI tests
share: the script holds /tmp/vidrana-mock-port-<port>.lock while it runs (so
do not wrap it in flock(1) yourself)."""
import argparse
import contextlib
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
import heavy_page  # noqa: E402
import mock_port  # noqa: E402
import proctree  # noqa: E402

KINDS = ("UI", "web", "network")


class Feed:
    """One more unread record at every fetch."""

    def __init__(self):
        self.lock = threading.Lock()
        self.fetches = 0

    def __call__(self, request):
        with self.lock:
            self.fetches += 1
            count = self.fetches
        records = [{"id": i, "is_read": False, "title": f"Pedido {i}",
                    "body": f"Cliente {i}"} for i in range(1, count + 1)]
        return 200, [("Content-Type", "application/json")], json.dumps(
            {"success": True, "data": records}).encode()


def sample(process):
    """{kind: (private MiB, descriptors, threads)}, summed over processes of a kind."""
    found = {}
    for pid in proctree.tree(process.pid):
        kind = proctree.process_kind(pid, process.pid)
        if kind not in KINDS:
            continue
        private, fds, threads = found.get(kind, (0.0, 0, 0))
        with contextlib.suppress(OSError, ValueError):
            found[kind] = (private + proctree.private_kib(pid) / 1024,
                           fds + proctree.open_descriptors(pid), threads + proctree.threads(pid))
    return found


def slope_per_hour(points):
    """Least squares slope of (minute, value) points, per hour."""
    if len(points) < 2:
        return float("nan")
    n = len(points)
    mean_x = sum(x for x, _ in points) / n
    mean_y = sum(y for _, y in points) / n
    variance = sum((x - mean_x) ** 2 for x, _ in points)
    return sum((x - mean_x) * (y - mean_y) for x, y in points) / variance * 60 if variance else 0.0


def views(service, ours):
    """Views each browser navigated to so far, from its requests for data."""
    with service.lock:
        requests = [r for r in service.requests if r["path"].startswith("/api/")]
    agent = "VidranaDesktop"
    mine = sum(1 for r in requests if agent in (harness.header(r, "User-Agent") or ""))
    return mine if ours else len(requests) - mine


def main():
    default_program = os.path.join(ROOT, "build", "vidrana-desktop-test")
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--minutes", type=int, default=60, help="length (default 60)")
    parser.add_argument("--warmup", type=int, default=10,
                        help="minutes left out of the growth figures (default 10)")
    parser.add_argument("--pace-ms", type=int, default=1000,
                        help="one view at most every this many ms (default 1000)")
    parser.add_argument("--program", default=os.environ.get("VIDRANA_TEST_PROGRAM",
                                                            default_program))
    parser.add_argument("--reference", default=proctree.REFERENCE_BROWSER)
    options = parser.parse_args()
    if options.minutes <= options.warmup + 1:
        parser.error("the run must be longer than the warm-up by two minutes at least")
    mock_port.use_origin(mock_port.origin_of_build(options.program))
    navigations = (options.minutes + 5) * 60_000 // options.pace_ms
    content = heavy_page.page(navigations=navigations, pace_ms=options.pace_ms, ticker=True)

    with mock_port.port_lock(), mock_port.open_session(with_recorder=True) as ours_session, \
            harness.Session(with_service=False) as reference_session:
        service = ours_session.service
        heavy_page.install(service, content)
        # Signed in, as every day: the feed is polled with the session.
        service.routes["/"] = lambda request: (
            200, [("Content-Type", "text/html; charset=utf-8"),
                  ("Set-Cookie", "sesion=dia; Path=/; HttpOnly; Max-Age=86400")], content.encode())
        service.routes["/notifications"] = Feed()
        browsers = {
            "program": ours_session.start_program(program=options.program),
            "MiniBrowser": reference_session.start_program(program=options.reference,
                                                           args=[harness.ORIGIN + "/"]),
        }
        proctree.size_reference_window(reference_session, browsers["MiniBrowser"])
        started = time.monotonic()
        samples = {name: [] for name in browsers}
        # Per browser (ours, MB) and process: private MiB, descriptors, threads.
        print(f"{'min':>4}" + "".join(
            f"{(name[:4] if name == 'program' else 'MB') + ' ' + kind:>20}"
            for name in browsers for kind in KINDS) + "   views ours/MB", flush=True)
        for minute in range(options.minutes + 1):
            time.sleep(max(0.0, started + minute * 60 - time.monotonic()))
            line = f"{minute:>4}"
            for name, process in browsers.items():
                if process.poll() is not None:
                    raise SystemExit(f"{name} exited with {process.returncode} at minute "
                                     f"{minute}: {harness.stderr_of(process)[-2000:]}")
                taken = sample(process)
                samples[name].append(taken)
                for kind in KINDS:
                    private, fds, threads = taken.get(kind, (float("nan"), 0, 0))
                    line += f"{private:>10.1f}{fds:>5}{threads:>5}"
            line += f"   {views(service, True)}/{views(service, False)}"
            print(line, flush=True)

        print(f"\nafter a warm-up of {options.warmup} min, over {options.minutes} min; "
              f"{views(service, True)} views by the program, {views(service, False)} by "
              f"MiniBrowser; feed fetches {service.routes['/notifications'].fetches}, "
              f"notifications {len(ours_session.recorder.calls())}")
        print(f"{'':<22}{'growth MiB/h':>14}{'end MiB':>10}{'fd moved':>10}{'threads moved':>15}")
        ends = {}
        for name in browsers:
            kept = list(enumerate(samples[name]))[options.warmup:]
            for kind in KINDS:
                values = [(m, s[kind]) for m, s in kept if kind in s]
                if not values:
                    continue
                growth = slope_per_hour([(m, v[0]) for m, v in values])
                fds = [v[1] for _, v in values]
                threads = [v[2] for _, v in values]
                ends[(name, kind)] = values[-1][1][0]
                print(f"{name + ' ' + kind:<22}{growth:>14.1f}{values[-1][1][0]:>10.1f}"
                      f"{max(fds) - min(fds):>10}{max(threads) - min(threads):>15}")
        if ("MiniBrowser", "web") in ends and ("program", "web") in ends:
            print(f"web content memory at the end, program / MiniBrowser: "
                  f"{ends[('program', 'web')] / ends[('MiniBrowser', 'web')]:.2f}")


if __name__ == "__main__":
    with contextlib.suppress(KeyboardInterrupt):
        main()
