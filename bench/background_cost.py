#!/usr/bin/python3
"""What a busy page costs in the background: the program against MiniBrowser (and Chromium's app mode where installed).

Each browser loads a busy page of the service's kind (a clock every second, a
16 ms timer changing the page, a CSS animation, an animation-frame loop) from
the mock service, under a private Xvfb with openbox and, unless
`--no-compositor`, the xcompmgr compositing manager (where X reports no window
obscured and only the stacking tells), at the same page area. It then goes
through four states, each held `--seconds` (60 by default) after `--settle`
seconds: visible; minimised; covered by another window (a plain opaque window
over all of it and its frame); visible again. Per state the script takes the
CPU time (user + system, clock ticks of 10 ms) of the browser's whole process
tree, and what the page saw: its visibility state and its animation-frame
rate. The browsers alternate, which goes first swapping every run; it prints
the medians over `--runs` runs (3 by default), their spread (max - min) and
the goals' ratios.

The mock service listens on the port of the origin that the program was built
against (read from the CMakeCache.txt beside it), which that build's GUI tests
share: the script holds /tmp/vidrana-mock-port-<port>.lock while it runs (so
do not wrap it in flock(1) yourself)."""
import argparse
import contextlib
import json
import os
import shutil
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

STATES = ("visible", "minimised", "covered", "visible again")
CHROMIUM_NAMES = ("chromium", "chromium-browser")
# Our window's page area; the others' windows are sized to give the same.
PAGE_AREA = (1360, 860)
COVER_MARGIN = 80

BUSY_PAGE = """<!doctype html>
<html lang="es"><head><meta charset="utf-8"><title>Vidrana</title>
<style>
body { font-family: sans-serif; margin: 0; }
header { background: #1d3557; color: white; padding: 12px 24px; }
#spinner { width: 120px; height: 120px; margin: 24px; background: #e63946;
           animation: spin 2s linear infinite; }
@keyframes spin { to { transform: rotate(360deg); } }
#bar { height: 8px; background: #457b9d; }
main { display: grid; grid-template-columns: repeat(4, 1fr); gap: 8px; padding: 24px; }
article { border: 1px solid #ccc; border-radius: 6px; padding: 8px; }
</style></head>
<body><header><h1>Pedidos <span id="clock"></span></h1></header>
<div id="bar"></div><div id="spinner"></div><main id="list"></main>
<script>
const list = document.getElementById("list");
for (let i = 0; i < 40; i++) list.appendChild(document.createElement("article"));
let ticks = 0, frames = 0;
setInterval(() => { document.getElementById("clock").textContent = new Date().toLocaleTimeString(); }, 1000);
setInterval(() => {
  ticks++;
  const item = list.children[ticks % list.children.length];
  item.textContent = "Pedido " + ticks + " \\u00b7 " + (ticks * 7 % 100) + " unidades";
}, 16);
function frame(now) {
  frames++;
  document.getElementById("bar").style.width = (now / 20 % 100) + "%";
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
function seen() {
  fetch("/seen", {method: "POST", body: JSON.stringify({
    visibility: document.visibilityState, frames, width: innerWidth, height: innerHeight})});
}
document.addEventListener("visibilitychange", seen);
setInterval(seen, 1000);
addEventListener("load", seen);
</script></body></html>"""


class Seen:
    """What the page reported, with the time each report arrived."""

    def __init__(self):
        self.lock = threading.Lock()
        self.reports = []

    def __call__(self, request):
        with self.lock:
            self.reports.append((request["time"], json.loads(request["body"] or b"{}")))
        return 204, [], b""

    def clear(self):
        with self.lock:
            self.reports.clear()

    def last(self):
        with self.lock:
            return self.reports[-1][1] if self.reports else None

    def during(self, start, end):
        """The visibility states reported and the animation-frame rate over
        [start, end]: frames from the last report before the start to the
        first after the end (a change of state reports at once)."""
        with self.lock:
            reports = list(self.reports)
        before = [r for r in reports if r[0] <= start]
        after = [r for r in reports if r[0] >= end]
        inside = [r[1]["visibility"] for r in reports if start <= r[0] <= end]
        states = sorted(set(inside + ([before[-1][1]["visibility"]] if before else [])))
        if not before or not after:
            return states, float("nan")
        (t0, first), (t1, last) = before[-1], after[0]
        return states, (last["frames"] - first["frames"]) / (t1 - t0)


def tree_cpu(pid):
    """{pid: CPU seconds} of the process and its descendants."""
    return {p: proctree.cpu_seconds(p) for p in proctree.tree(pid)}


def cpu_between(before, after):
    return sum(seconds - before.get(pid, 0.0) for pid, seconds in after.items())


def browsers(options):
    found = {"program": options.program, "MiniBrowser": options.reference}
    chromium = next((path for path in map(shutil.which, CHROMIUM_NAMES) if path), None)
    if chromium and not options.no_chromium:
        found["Chromium"] = chromium
    return found


def start(session, name, command):
    url = harness.ORIGIN + "/"
    if name == "program":
        return session.start_program(program=command)
    if name == "MiniBrowser":
        return session.start_program(program=command, args=[url])
    return session.start_program(program=command, args=[
        f"--app={url}", f"--user-data-dir={os.path.join(session.home, 'chromium')}",
        "--no-first-run", "--no-default-browser-check", "--password-store=basic",
        f"--window-size={PAGE_AREA[0]},{PAGE_AREA[1]}"])


def match_page_area(session, window, seen):
    """Resizes a browser's window until its page has our page area."""
    area = None
    for _ in range(4):
        report = harness.wait_until(seen.last, 30, what="the page's first report")
        area = (report["width"], report["height"])
        if area == PAGE_AREA:
            return area
        _, _, width, height = session.geometry(window)
        window.configure(width=width + PAGE_AREA[0] - area[0],
                         height=height + PAGE_AREA[1] - area[1])
        session.display.sync()
        time.sleep(1.5)
    return area


def measure(name, command, options, seen):
    """One browser through the four states: {state: (CPU s per minute, states seen, frames/s)}."""
    seen.clear()
    results = {}
    with harness.Session(with_service=False) as session:
        session.start_window_manager(compositor=not options.no_compositor)
        process = start(session, name, command)
        window = session.managed_window_of(process, timeout=60)
        area = match_page_area(session, window, seen)
        cover = None

        def enter(state):
            nonlocal cover
            if state == "minimised":
                session.minimise(window)
            elif state == "covered":
                session.activate(window)
                time.sleep(1)
                left, top, width, height = session.geometry(window)
                cover = session.opaque_window(left - COVER_MARGIN, top - COVER_MARGIN,
                                              width + 2 * COVER_MARGIN,
                                              height + 2 * COVER_MARGIN)
            elif state == "visible again":
                cover.destroy()
                session.display.sync()

        windows = {}
        for state in STATES:
            enter(state)
            time.sleep(options.settle)
            if process.poll() is not None:
                raise SystemExit(f"{name} exited with {process.returncode}: "
                                 f"{harness.stderr_of(process)[-2000:]}")
            start_time, before = time.monotonic(), tree_cpu(process.pid)
            time.sleep(options.seconds)
            end_time, after = time.monotonic(), tree_cpu(process.pid)
            windows[state] = (start_time, end_time)
            results[state] = cpu_between(before, after) * 60 / (end_time - start_time)
        # The last state's frame rate needs a report after its end.
        time.sleep(1.5)
    return {state: (results[state], *seen.during(*windows[state])) for state in STATES}, area


def main():
    default_program = os.path.join(ROOT, "build", "vidrana-desktop-test")
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=3, help="runs of each browser (default 3)")
    parser.add_argument("--seconds", type=float, default=60,
                        help="seconds measured per state (default 60)")
    parser.add_argument("--settle", type=float, default=3,
                        help="seconds left after each change of state (default 3)")
    parser.add_argument("--no-compositor", action="store_true",
                        help="openbox alone: X itself reports an obscured window")
    parser.add_argument("--no-chromium", action="store_true", help="leave Chromium out")
    parser.add_argument("--show-runs", action="store_true", help="print every run")
    parser.add_argument("--program", default=os.environ.get("VIDRANA_TEST_PROGRAM",
                                                            default_program))
    parser.add_argument("--reference", default=proctree.REFERENCE_BROWSER)
    options = parser.parse_args()
    mock_port.use_origin(mock_port.origin_of_build(options.program))
    for tool in ("openbox",) + (() if options.no_compositor else ("xcompmgr",)):
        if not shutil.which(tool):
            raise SystemExit(f"{tool} is missing: scripts/install-deps.sh installs it")
    names = browsers(options)
    runs = {name: [] for name in names}
    with mock_port.port_lock(), mock_port.open_session(with_service=True) as service_session:
        service = service_session.service
        seen = Seen()
        service.routes["/"] = lambda request: (
            200, [("Content-Type", "text/html; charset=utf-8")], BUSY_PAGE.encode())
        service.routes["/seen"] = seen
        for run in range(options.runs):
            order = list(names) if run % 2 == 0 else list(reversed(names))
            for name in order:
                results, area = measure(name, names[name], options, seen)
                runs[name].append(results)
                if options.show_runs:
                    print(f"run {run + 1} {name} (page {area[0]} x {area[1]}): " + "; ".join(
                        f"{state} {cpu:.2f} s/min, {'/'.join(states)}, {rate:.1f} fps"
                        for state, (cpu, states, rate) in results.items()), flush=True)
    print_table(runs, options)


def print_table(runs, options):
    print(f"\nCPU of the whole process tree, seconds per minute: medians of "
          f"{options.runs} alternating runs (spread max - min); {options.seconds:g} s per "
          f"state; {'openbox' if options.no_compositor else 'openbox + xcompmgr'}")
    names = list(runs)
    print(f"{'state':<15}" + "".join(f"{name:>26}" for name in names))
    medians = {}
    for state in STATES:
        line = f"{state:<15}"
        for name in names:
            cpus = [run[state][0] for run in runs[name]]
            medians[(name, state)] = statistics.median(cpus)
            line += f"{medians[(name, state)]:>13.2f} ({max(cpus) - min(cpus):>5.2f})      "
        print(line)
    print("\nwhat the page saw: visibility states reported; animation frames per second "
          "(median)")
    for state in STATES:
        line = f"{state:<15}"
        for name in names:
            states = sorted({s for run in runs[name] for s in run[state][1]})
            rate = statistics.median(run[state][2] for run in runs[name])
            line += f"{'/'.join(states) + f', {rate:.1f} fps':>26}"
        print(line)
    ours = lambda state: medians[("program", state)]  # noqa: E731
    reference = lambda state: medians[("MiniBrowser", state)]  # noqa: E731
    print(f"\ngoals: covered / ours minimised {ratio(ours('covered'), ours('minimised'))} "
          f"(at most 1.2); visible / MiniBrowser's {ratio(ours('visible'), reference('visible'))}, "
          f"minimised / MiniBrowser's {ratio(ours('minimised'), reference('minimised'))} "
          f"(at most 1)")


def ratio(a, b):
    return f"{a / b:.2f}" if b else "n/a"


if __name__ == "__main__":
    with contextlib.suppress(KeyboardInterrupt):
        main()
