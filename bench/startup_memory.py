#!/usr/bin/python3
"""Start-up, memory and idle cost of the program against the engine's own minimal browser.

Both load the same page from the local mock service under a private Xvfb, in
alternating runs, each with a fresh home, runtime directory and session bus,
and at the same page area: the reference browser's window is resized so that
its web view is as large as ours. Printed: medians per browser and
our/reference ratios of
  - the time from process start to the first request for "/",
  - the time from process start to the page's load beacon (a POST to /report),
  - the summed PSS of the process tree once the page has settled, and its
    private (unshared) memory, which other programs on the machine do not
    lower,
  - the CPU time (from schedstat, in nanoseconds where the kernel keeps it)
    and the voluntary context switches (a thread going to sleep: at idle, one
    per wake-up) of the tree over an idle window, in total and per thread.
The sandbox's helper processes (bwrap, xdg-dbus-proxy), when there are any,
are left out of the tree's figures and listed apart. The program runs its web
process in the engine's sandbox; the reference browser runs both without it
and with it (`--enable-sandbox`), like with like (`--reference-sandbox`).

`--page heavy` loads a heavy single-page application instead (bench/heavy_page.py)
and reads memory once its navigation loop has run.

`--start returning` measures the start of a returning user, the daily case:
each browser first runs once in the same home, is given a session cookie and
is closed, so the measured start finds what that run stored (the cookie
store, where the browser keeps one, the HSTS store and the disk cache). The
default, `--start first`, is a first start in an empty home.

The mock service listens on the port of the origin that the program was built
against (read from the CMakeCache.txt beside it), which that build's GUI tests
share: the script holds /tmp/vidrana-mock-port-<port>.lock while it runs (so
do not wrap it in flock(1) yourself)."""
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
import heavy_page  # noqa: E402
import mock_port  # noqa: E402
import proctree  # noqa: E402

REFERENCE = proctree.REFERENCE_BROWSER
# Our web view's size, fixed by the product: the reference gets the same.
PAGE_AREA = (1360, 860)
SANDBOX_HELPERS = ("bwrap", "xdg-dbus-proxy")

# A small page of the kind the service serves first: some layout, a style
# sheet, a script, and a beacon on the load event that gives the page area.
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
function report(data) { fetch("/report", {method: "POST", body: JSON.stringify(data)}); }
addEventListener("load", () => {
  report({loaded: performance.now(), width: innerWidth, height: innerHeight});
});
addEventListener("resize", () => report({width: innerWidth, height: innerHeight}));
</script></body></html>"""


def empty_feed(request):
    # Should the poller fetch inside the window measured, it gets an ordinary,
    # empty answer; the run is marked.
    body = json.dumps({"success": True, "data": []}).encode()
    return 200, [("Content-Type", "application/json")], body


def thread_snapshot(pids, root):
    """{(pid, tid): (process kind/thread name, voluntary switches, CPU s)}"""
    found = {}
    for pid in pids:
        kind = proctree.process_kind(pid, root)
        process_name = proctree.name(pid)
        for tid, (thread_name, switches, cpu) in proctree.thread_counters(pid).items():
            # A thread that was never named carries its process's name.
            label = ("main" if tid == pid else
                     "(unnamed)" if thread_name == process_name else thread_name)
            found[(pid, tid)] = (f"{kind}/{label}", switches, cpu)
    return found


def keep_smaps(directory, kind, pids, root):
    """Copies each process's smaps to <directory>/<browser>-<run>/<kind>-<pid>.smaps,
    for bench/smaps_diff.py."""
    label = kind.replace(" ", "-")
    number = 1
    while os.path.exists(os.path.join(directory, f"{label}-{number}")):
        number += 1
    target = os.path.join(directory, f"{label}-{number}")
    os.makedirs(target)
    for pid in pids:
        with contextlib.suppress(OSError):
            with open(f"/proc/{pid}/smaps", "rb") as f:
                data = f.read()
            name = f"{proctree.process_kind(pid, root)}-{pid}.smaps"
            with open(os.path.join(target, name), "wb") as f:
                f.write(data)


def page_area(service):
    """The last page area that the page reported."""
    with service.lock:
        sizes = [r for r in service.reports if isinstance(r, dict) and "width" in r]
    return (sizes[-1]["width"], sizes[-1]["height"]) if sizes else None


def match_page_area(session, process, service, kind):
    """Resizes the reference browser's window until its web view has our page
    area (no window manager: the X server applies the size as asked)."""
    window = session.window_of(process, timeout=60)
    area = harness.wait_until(lambda: page_area(service), 60, what=f"{kind}'s page area")
    for _ in range(3):
        if area == PAGE_AREA:
            return
        width, height = session.geometry(window)[2:]
        window.configure(width=width + PAGE_AREA[0] - area[0],
                         height=height + PAGE_AREA[1] - area[1])
        session.display.sync()
        area = harness.wait_until(lambda: page_area(service) != area and page_area(service),
                                  10, what=f"{kind}'s page area after the resize")


def leave_profile(session, service, kind, command, args):
    """Runs the browser once on the small page, which sets a session cookie
    as the service does at sign-in, and closes its window as a user would.
    Then forgets that run's requests and reports."""
    def page_with_cookie(request):
        return 200, [("Content-Type", "text/html; charset=utf-8"),
                     ("Set-Cookie", "sesion=0123456789abcdef; Path=/; Max-Age=864000; "
                                    "HttpOnly; SameSite=Lax")], PAGE.encode()
    service.routes["/"] = page_with_cookie
    process = session.start_program(args=args, program=command)
    harness.wait_until(lambda: service.requests_for("/report"), 60,
                       what=f"{kind}'s load beacon in the run before")
    time.sleep(2)  # the engine writes the cookie store a moment after it changes
    session.close(session.window_of(process, timeout=60))
    harness.wait_exit(process, 30)
    del service.routes["/"]
    with service.lock:
        service.requests.clear()
        service.reports.clear()


def measure(kind, command, args, options, equal_area):
    with mock_port.open_session() as session:
        service = session.service
        if options.page == "heavy":
            heavy_page.install(service)
        else:
            service.page = PAGE
        service.routes["/notifications"] = empty_feed
        if options.start == "returning":
            leave_profile(session, service, kind, command, args)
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

        page = harness.wait_until(lambda: first("/"), 60, what=f"{kind}'s request for /")
        beacon = harness.wait_until(lambda: first("/report"), 60, what=f"{kind}'s load beacon")
        if equal_area:
            match_page_area(session, process, service, kind)
        if options.page == "heavy":
            service.wait_for_report("loop_done", timeout=900)
        time.sleep(options.settle)
        exited()
        root = process.pid
        pids = proctree.tree(root)
        helpers = [pid for pid in pids if proctree.name(pid) in SANDBOX_HELPERS]
        main = [pid for pid in pids if pid not in helpers]
        by_process = {f"{proctree.process_kind(pid, root)}[{pid}]":
                      (proctree.pss_kib(pid) / 1024, proctree.private_kib(pid) / 1024)
                      for pid in pids}
        # All memory figures at one moment, before the idle window.
        memory = {
            "pss_mib": sum(proctree.pss_kib(pid) for pid in main) / 1024,
            "private_mib": sum(proctree.private_kib(pid) for pid in main) / 1024,
            "helpers_pss_mib": sum(proctree.pss_kib(pid) for pid in helpers) / 1024,
            "helpers_private_mib": sum(proctree.private_kib(pid) for pid in helpers) / 1024,
        }
        unique = proctree.unique_kib(main)
        if options.keep_smaps:
            keep_smaps(options.keep_smaps, kind, pids, root)
        before = thread_snapshot(pids, root)
        window_start = time.monotonic()
        time.sleep(options.idle)
        exited()
        window_end = time.monotonic()
        after_pids = proctree.tree(root)
        after = thread_snapshot(after_pids, root)
        after_helpers = {pid for pid in after_pids if proctree.name(pid) in SANDBOX_HELPERS}

        # Threads born in the window count from zero; threads that ended in it
        # are lost (counted as ended).
        switches, cpu = {"tree": 0, "helpers": 0}, {"tree": 0.0, "helpers": 0.0}
        per_thread, per_thread_cpu = {}, {}
        for key, (label, count, seconds) in after.items():
            _, old_count, old_seconds = before.get(key, (label, 0, 0.0))
            part = "helpers" if key[0] in after_helpers else "tree"
            switches[part] += count - old_count
            cpu[part] += seconds - old_seconds
            per_thread[label] = per_thread.get(label, 0) + count - old_count
            per_thread_cpu[label] = per_thread_cpu.get(label, 0.0) + seconds - old_seconds
        fetches = [r for r in service.requests_for("/notifications")
                   if window_start <= r["time"] <= window_end]
        loop = service.wait_for_report("loop_done", 0) if options.page == "heavy" else {}
        return {
            "first_request_ms": (page["time"] - started) * 1000,
            "beacon_ms": (beacon["time"] - started) * 1000,
            **memory,
            "unique_mib": unique / 1024 if unique is not None else float("nan"),
            "idle_cpu_ms": cpu["tree"] * 1000,
            "idle_switches": switches["tree"],
            "helpers_idle_cpu_ms": cpu["helpers"] * 1000,
            "helpers_idle_switches": switches["helpers"],
            "processes": len(main),
            "helper_processes": len(helpers),
            "threads": sum(proctree.threads(pid) for pid in main),
            "threads_ended": sum(1 for key in before if key not in after),
            "per_thread": per_thread,
            "per_thread_cpu_ms": {k: v * 1000 for k, v in per_thread_cpu.items()},
            "poller_fetches_in_window": len(fetches),
            "loop_s": loop.get("loop_done", 0) / 1000,
            "tree": " ".join(f"{k} {pss:.1f}/{private:.1f}"
                             for k, (pss, private) in sorted(by_process.items())),
            "load": os.getloadavg()[0],
            "page_area": "x".join(map(str, page_area(service) or ("?", "?"))),
        }


ROWS = [
    ("first request for / (ms)", "first_request_ms", "{:.0f}"),
    ("load beacon (ms)", "beacon_ms", "{:.0f}"),
    ("tree PSS after settling (MiB)", "pss_mib", "{:.1f}"),
    ("tree private memory (MiB)", "private_mib", "{:.1f}"),
    ("tree unique memory (MiB, as root)", "unique_mib", "{:.1f}"),
    ("tree CPU over idle window (ms)", "idle_cpu_ms", "{:.1f}"),
    ("tree voluntary switches, idle", "idle_switches", "{:.0f}"),
    ("processes in tree", "processes", "{:.0f}"),
    ("threads in tree", "threads", "{:.0f}"),
    ("sandbox helpers: processes", "helper_processes", "{:.0f}"),
    ("sandbox helpers: PSS (MiB)", "helpers_pss_mib", "{:.1f}"),
    ("sandbox helpers: private (MiB)", "helpers_private_mib", "{:.1f}"),
    ("sandbox helpers: idle CPU (ms)", "helpers_idle_cpu_ms", "{:.1f}"),
    ("sandbox helpers: idle switches", "helpers_idle_switches", "{:.0f}"),
]
SPREAD_ROWS = ("first_request_ms", "beacon_ms", "pss_mib", "private_mib", "unique_mib",
               "idle_cpu_ms", "idle_switches")


def print_table(results, options):
    ours = results["program"]
    references = [kind for kind in results if kind != "program"]
    if options.show_runs:
        for kind in results:
            for i, run in enumerate(results[kind], 1):
                print(f"{kind} run {i}: " + ", ".join(
                    f"{key}={run[key]:.1f}" for _, key, _ in ROWS))
                print(f"    page area {run['page_area']}; poller fetches in window "
                      f"{run['poller_fetches_in_window']}; threads ended in window "
                      f"{run['threads_ended']}; PSS/private MiB by process: {run['tree']}")
                busy = sorted(run["per_thread"].items(), key=lambda item: -item[1])
                print("    switches by thread: " + ", ".join(
                    f"{label} {count}" for label, count in busy if count))
        print()
    rows = ROWS + ([("heavy page: loop (s)", "loop_s", "{:.1f}")] if options.page == "heavy"
                   else [])
    print(f"page {options.page}, {options.start} start; medians of " +
          " + ".join(str(len(results[kind])) for kind in results) +
          f" alternating runs; settle {options.settle:g} s, idle window {options.idle:g} s")
    loads = [run["load"] for kind in results for run in results[kind]]
    print(f"load average (1 min) at the runs' measurements: {min(loads):.1f} to {max(loads):.1f}, "
          f"median {statistics.median(loads):.1f}")
    print(f"{'measure':<34}{'program':>10}" +
          "".join(f"{kind:>{max(13, len(kind) + 2)}}{'ratio':>8}" for kind in references))
    for label, key, form in rows:
        a = statistics.median(run[key] for run in ours)
        line = f"{label:<34}{form.format(a):>10}"
        for kind in references:
            b = statistics.median(run[key] for run in results[kind])
            ratio = f"{a / b:.2f}" if b else "-"
            line += f"{form.format(b):>{max(13, len(kind) + 2)}}{ratio:>8}"
        print(line)
    print("page area (" + " / ".join(results) + "): " + " / ".join(
        ", ".join(sorted({r["page_area"] for r in results[kind]})) for kind in results))
    fetched = sum(1 for r in ours if r["poller_fetches_in_window"])
    if fetched:
        print(f"the poller fetched inside the idle window in {fetched} of {len(ours)} runs")

    print("voluntary switches / CPU ms over the idle window by thread (medians; " +
          ", ".join(results) + "):")
    labels = sorted({label for kind in results for run in results[kind]
                     for label in run["per_thread"]})
    for label in labels:
        cells = []
        for kind in results:
            count = statistics.median(run["per_thread"].get(label, 0) for run in results[kind])
            ms = statistics.median(run["per_thread_cpu_ms"].get(label, 0.0)
                                   for run in results[kind])
            cells.append((count, ms))
        if any(count for count, _ in cells):
            print(f"  {label:<32}" + "".join(f"{count:>6g} /{ms:>6.2f}" for count, ms in cells))
    for label, key, _ in ROWS:
        if key not in SPREAD_ROWS:
            continue
        for kind in results:
            values = [run[key] for run in results[kind]]
            middle = statistics.median(values)
            if len(values) > 1 and middle:
                spread = (max(values) - min(values)) / middle * 100
                print(f"  spread (max-min)/median of {label} for {kind}: {spread:.0f} %")


def main():
    default_program = os.path.join(ROOT, "build", "vidrana-desktop-test")
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=5, help="runs of each browser (default 5)")
    parser.add_argument("--page", choices=("small", "heavy"), default="small",
                        help="the small first page (default) or the heavy application")
    parser.add_argument("--start", choices=("first", "returning"), default="first",
                        help="a first start in an empty home (default), or a returning "
                             "user's start on the profile of a run before")
    parser.add_argument("--idle", type=float, default=30.0,
                        help="idle window for CPU and wake-ups, in seconds (default 30)")
    parser.add_argument("--settle", type=float, default=8.0,
                        help="wait after the load beacon (or the heavy page's loop) before "
                             "memory is read and the idle window starts (default 8 s)")
    parser.add_argument("--program", default=os.environ.get("VIDRANA_TEST_PROGRAM",
                                                            default_program),
                        help="the program built against the mock origin")
    parser.add_argument("--origin", help="the mock origin (default: the program's build's)")
    parser.add_argument("--reference", default=REFERENCE, help="the reference browser")
    parser.add_argument("--show-runs", action="store_true",
                        help="print every run too, with its PSS by process and busy threads")
    parser.add_argument("--reference-default-size", action="store_true",
                        help="leave the reference browser's window at its own default size "
                             "instead of giving its page our page area")
    parser.add_argument("--reference-sandbox", choices=("both", "on", "off"), default="both",
                        help="run the reference browser with the engine's web process sandbox "
                             "(--enable-sandbox, as the program runs), without it, or both "
                             "(default)")
    parser.add_argument("--keep-smaps", metavar="DIR",
                        help="keep every process's smaps after settling in DIR, for "
                             "bench/smaps_diff.py")
    options = parser.parse_args()
    if options.runs < 1 or options.idle < 0 or options.settle < 0:
        parser.error("runs must be at least 1, idle and settle not negative")
    for path in (options.program, options.reference):
        if not os.access(path, os.X_OK):
            parser.error(f"not an executable: {path}")
    mock_port.use_origin(options.origin or mock_port.origin_of_build(options.program))

    equal_area = not options.reference_default_size
    browsers = [("program", options.program, [], False)]
    if options.reference_sandbox in ("both", "off"):
        browsers.append(("MiniBrowser", options.reference, [harness.ORIGIN + "/"], equal_area))
    if options.reference_sandbox in ("both", "on"):
        browsers.append(("MiniBrowser sandboxed", options.reference,
                         ["--enable-sandbox", harness.ORIGIN + "/"], equal_area))
    results = {kind: [] for kind, _, _, _ in browsers}
    with mock_port.port_lock():
        for i in range(options.runs):
            # Alternate the order, so none always runs on a warmer cache.
            for kind, command, args, equal in (browsers if i % 2 == 0 else browsers[::-1]):
                run = measure(kind, command, args, options, equal)
                results[kind].append(run)
                print(f"  {kind} run {len(results[kind])} (load {os.getloadavg()[0]:.1f}): "
                      f"first / {run['first_request_ms']:.0f}"
                      f" ms, beacon {run['beacon_ms']:.0f} ms, PSS {run['pss_mib']:.1f} MiB,"
                      f" private {run['private_mib']:.1f} MiB, unique {run['unique_mib']:.1f} MiB,"
                      f" idle CPU"
                      f" {run['idle_cpu_ms']:.1f} ms, {run['idle_switches']} switches",
                      file=sys.stderr, flush=True)
    print_table(results, options)


if __name__ == "__main__":
    with contextlib.suppress(KeyboardInterrupt):
        main()
