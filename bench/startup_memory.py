#!/usr/bin/python3
"""Start-up and memory of the program against the engine's own minimal browser.

Both load the same page from the local mock service under a private Xvfb, in
alternating runs, each with a fresh home, runtime directory and session bus.
Printed: medians per browser and our/reference ratios of
  - the time from process start to the first request for "/",
  - the time from process start to the page's load beacon (a POST to /report),
  - the summed PSS of the whole process tree once the page has settled, and
    its private (unshared) memory, which other programs on the machine do
    not lower,
  - the CPU time (user + system) of the whole tree over an idle window.

The mock service listens on the test origin's fixed port, which the GUI tests
share: the script holds /tmp/vidrana-mock-port.lock while it runs (so do not
wrap it in flock(1) yourself)."""
import argparse
import contextlib
import json
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
sys.path.insert(0, HERE)
import harness  # noqa: E402
import mock_port  # noqa: E402
import proctree  # noqa: E402

REFERENCE = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"

# A small page of the kind the service serves first: some layout, a style
# sheet, a script, and a beacon on the load event.
PAGE = """<!doctype html>
<html lang="es"><head><meta charset="utf-8"><title>Vidrana</title>
<style>
body { font-family: sans-serif; margin: 0; }
header { background: #1d3557; color: white; padding: 12px 24px; }
main { display: grid; grid-template-columns: repeat(3, 1fr); gap: 16px; padding: 24px; }
article { border: 1px solid #ccc; border-radius: 6px; padding: 12px; }
</style></head>
<body><header><h1>Pedidos</h1></header><main id="list"></main>
<script>
const list = document.getElementById("list");
for (let i = 1; i <= 60; i++) {
  const item = document.createElement("article");
  item.innerHTML = `<h2>Pedido ${i}</h2><p>Cliente ${i} &middot; ${i * 3} unidades</p>`;
  list.appendChild(item);
}
addEventListener("load", () => {
  fetch("/report", {method: "POST", body: JSON.stringify({loaded: performance.now()})});
});
</script></body></html>"""


def empty_feed(request):
    # The poller's first fetch comes after 45 s, outside the window measured;
    # should a long idle window reach it, it gets an ordinary, empty answer.
    body = json.dumps({"success": True, "data": []}).encode()
    return 200, [("Content-Type", "application/json")], body


def measure(kind, command, args, settle, idle, resize=None):
    with mock_port.open_session() as session:
        service = session.service
        service.page = PAGE
        service.routes["/notifications"] = empty_feed
        started = time.monotonic()
        process = session.start_program(args=args, program=command)

        def exited():
            if process.poll() is not None:
                raise AssertionError(f"{kind} exited with {process.returncode}: "
                                     f"{harness.stderr_of(process)[-2000:]}")

        def first(path):
            exited()
            found = service.requests_for(path)
            return found[0] if found else None

        if resize:
            # An experiment, not a fair run: give the window another size
            # (no window manager, so the X server applies it as asked).
            window = session.window_of(process, timeout=60)
            window.configure(width=resize[0], height=resize[1])
            session.display.sync()
        page = harness.wait_until(lambda: first("/"), 60, what=f"{kind}'s request for /")
        beacon = harness.wait_until(lambda: first("/report"), 60, what=f"{kind}'s load beacon")
        time.sleep(settle)
        exited()
        pids = proctree.tree(process.pid)
        by_process = {f"{proctree.name(pid)}[{pid}]": proctree.pss_kib(pid) / 1024
                      for pid in pids}
        pss = sum(by_process.values()) * 1024
        private = sum(proctree.private_kib(pid) for pid in pids)
        width, height = session.geometry(session.window_of(process, timeout=5))[2:]
        thread_count = sum(proctree.threads(pid) for pid in pids)
        before = {pid: proctree.cpu_seconds(pid) for pid in pids}
        time.sleep(idle)
        exited()
        after = {pid: proctree.cpu_seconds(pid) for pid in proctree.tree(process.pid)}
        # A process gone during the window has its time counted up to the start only.
        cpu = sum(after[pid] - before.get(pid, 0.0) for pid in after)
        return {
            "first_request_ms": (page["time"] - started) * 1000,
            "beacon_ms": (beacon["time"] - started) * 1000,
            "pss_mib": pss / 1024,
            "private_mib": private / 1024,
            "idle_cpu_ms": cpu * 1000,
            "processes": len(pids),
            "threads": thread_count,
            "tree": " ".join(f"{k} {v:.1f}" for k, v in sorted(by_process.items())),
            "window": f"{width}x{height}",
        }


ROWS = [
    ("first request for / (ms)", "first_request_ms", "{:.0f}"),
    ("load beacon (ms)", "beacon_ms", "{:.0f}"),
    ("tree PSS after settling (MiB)", "pss_mib", "{:.1f}"),
    ("tree private memory (MiB)", "private_mib", "{:.1f}"),
    ("tree CPU over idle window (ms)", "idle_cpu_ms", "{:.0f}"),
    ("processes in tree", "processes", "{:.0f}"),
    ("threads in tree", "threads", "{:.0f}"),
]


def print_table(results, idle, show_runs):
    ours, reference = results["program"], results["MiniBrowser"]
    if show_runs:
        for kind in ("program", "MiniBrowser"):
            for i, run in enumerate(results[kind], 1):
                print(f"{kind} run {i}: " + ", ".join(
                    f"{key}={run[key]:.1f}" for _, key, _ in ROWS))
                print(f"    window {run['window']}; PSS MiB by process: {run['tree']}")
        print()
    print(f"medians of {len(ours)} + {len(reference)} alternating runs; "
          f"idle window {idle:g} s")
    print(f"{'measure':<32}{'program':>10}{'MiniBrowser':>13}{'ratio':>8}")
    for label, key, form in ROWS:
        a = statistics.median(run[key] for run in ours)
        b = statistics.median(run[key] for run in reference)
        ratio = f"{a / b:.2f}" if b else "-"
        print(f"{label:<32}{form.format(a):>10}{form.format(b):>13}{ratio:>8}")
    for label, key, _ in ROWS[:5]:
        for kind in ("program", "MiniBrowser"):
            values = [run[key] for run in results[kind]]
            if len(values) > 1:
                spread = (max(values) - min(values)) / statistics.median(values) * 100
                print(f"  spread (max-min)/median of {label} for {kind}: {spread:.0f} %")


def main():
    default_program = os.path.join(ROOT, "build", "vidrana-desktop-test")
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=5, help="runs of each browser (default 5)")
    parser.add_argument("--idle", type=float, default=30.0,
                        help="idle window for the CPU figure, in seconds (default 30)")
    parser.add_argument("--settle", type=float, default=3.0,
                        help="wait after the load beacon before PSS is read (default 3 s)")
    parser.add_argument("--program", default=os.environ.get("VIDRANA_TEST_PROGRAM",
                                                            default_program),
                        help="the program built against the mock origin")
    parser.add_argument("--reference", default=REFERENCE, help="the reference browser")
    parser.add_argument("--show-runs", action="store_true",
                        help="print every run too, with its window size and PSS by process")
    parser.add_argument("--reference-window", metavar="WxH",
                        help="experiment: resize the reference browser's window to this size "
                             "as soon as it maps (it has no option for its size)")
    options = parser.parse_args()
    if options.runs < 1 or options.idle < 0 or options.settle < 0:
        parser.error("runs must be at least 1, idle and settle not negative")
    if options.settle + options.idle > 40:
        parser.error("settle + idle must stay under 40 s, before the poller's first fetch")
    for path in (options.program, options.reference):
        if not os.access(path, os.X_OK):
            parser.error(f"not an executable: {path}")

    resize = None
    if options.reference_window:
        try:
            resize = tuple(int(v) for v in options.reference_window.split("x", 1))
        except ValueError:
            parser.error("--reference-window takes WIDTHxHEIGHT")
    ours = ("program", options.program, [], None)
    reference = ("MiniBrowser", options.reference, [harness.ORIGIN + "/"], resize)
    results = {"program": [], "MiniBrowser": []}
    with mock_port.port_lock():
        for i in range(options.runs):
            # Alternate which goes first, so neither always runs on a warmer cache.
            for kind, command, args, size in ((ours, reference) if i % 2 == 0
                                              else (reference, ours)):
                run = measure(kind, command, args, options.settle, options.idle, size)
                results[kind].append(run)
                print(f"  {kind} run {len(results[kind])}: first / {run['first_request_ms']:.0f}"
                      f" ms, beacon {run['beacon_ms']:.0f} ms, PSS {run['pss_mib']:.1f} MiB,"
                      f" idle CPU {run['idle_cpu_ms']:.0f} ms", file=sys.stderr, flush=True)
    print_table(results, options.idle, options.show_runs)


if __name__ == "__main__":
    with contextlib.suppress(KeyboardInterrupt):
        main()
