#!/usr/bin/python3
"""Start-up across a link like the internet, against the engine's minimal browser.

The service is a single-page application (bench/link_site.py) served over
HTTPS on https://localhost:47851 behind a relay (bench/slow_link.py) that
adds a 40 ms round trip and limits the line to 20 Mbit/s. The site's
certificate comes from a throw-away authority that is made trusted through
the system store for both browsers: the script runs itself in a private
mount namespace in which the system's CA bundle, with that authority added,
is bound over /etc/ssl/certs/ca-certificates.crt (root, or unprivileged user
namespaces, are needed for that). The program is a build of the test target
against that origin, made in build-link/ when missing.

Measured, for a first start (empty profile) and a returning start (the
profile that a complete run before left, with its disk cache and session),
alternating the program and MiniBrowser at the same page area (MiniBrowser
both without and with the engine's web process sandbox, which the program
always uses; --reference-sandbox picks one), with times in
milliseconds from process start:
  - first request: the first request for "/" reaching the service,
  - first paint: the page's first contentful paint,
  - load: the page's load event,
  - ready: the application's data on screen (a JSON request made after load),
and the requests and bytes the service answered, and how many were 304.

With --unsandboxed, a third browser takes its turn in every round: the
program with the engine's web process sandbox switched off through the
engine's own environment variable. It is never how the program runs; it
shows how much of the program's start-up is the sandbox's launch."""
import argparse
import contextlib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
sys.path.insert(0, HERE)
import harness  # noqa: E402
import link_site  # noqa: E402
import proctree  # noqa: E402
import slow_link  # noqa: E402

ORIGIN = "https://localhost:47851"
PORT = 47851
SYSTEM_BUNDLE = "/etc/ssl/certs/ca-certificates.crt"
NAMESPACE_MARK = "VIDRANA_LINK_NAMESPACE"


def enter_private_trust():
    """Runs this script again in a mount namespace of its own."""
    if os.environ.get(NAMESPACE_MARK) == "1":
        return
    command = ["unshare", "--mount", "--propagation", "private"]
    if os.geteuid() != 0:
        command[1:1] = ["--map-root-user"]
    env = dict(os.environ, **{NAMESPACE_MARK: "1"})
    os.execvpe(command[0], command + [sys.executable, os.path.abspath(__file__), *sys.argv[1:]],
               env)


def trust_authority(ca, directory):
    bundle = os.path.join(directory, "ca-certificates.crt")
    with open(SYSTEM_BUNDLE, "rb") as system, open(ca, "rb") as ours, \
            open(bundle, "wb") as out:
        out.write(system.read() + b"\n" + ours.read())
    subprocess.run(["mount", "--bind", bundle, SYSTEM_BUNDLE], check=True)


def link_program(build_dir):
    """The test target built against the link's origin."""
    if not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                        f"-DVIDRANA_TEST_ORIGIN={ORIGIN}", "-DVIDRANA_BUILD_TESTS=OFF",
                        "-DVIDRANA_BUILD_BENCHMARKS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j", str(os.cpu_count() or 2),
                    "--target", "vidrana-desktop-test"], check=True, stdout=subprocess.DEVNULL)
    return os.path.join(build_dir, "vidrana-desktop-test")


UNSANDBOXED = "program, no sandbox"


def start_and_wait(session, server, link, kind, command, args):
    """Starts a browser and waits for the page's ready beacon; the times of
    the run in ms from the start, and the process."""
    server.forget()
    link.forget()
    # Without the harness's origin variable (which a session sets to its own
    # mock service's, over http only), the build keeps the link's origin.
    env = {harness.ORIGIN_VARIABLE: None}
    if kind == UNSANDBOXED:
        env["WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"] = "1"
    started, started_epoch = time.monotonic(), time.time() * 1000
    process = session.start_program(args=args, program=command, **env)
    if kind.startswith("MiniBrowser"):
        proctree.size_reference_window(session, process)

    def ready():
        if process.poll() is not None:
            raise AssertionError(f"{kind} exited with {process.returncode}: "
                                 f"{harness.stderr_of(process)[-2000:]}")
        with server.lock:
            found = [r for r in server.reports if isinstance(r, dict) and "ready" in r]
        return found[0] if found else None

    report = harness.wait_until(ready, 120, what=f"{kind}'s ready beacon")
    with server.lock:
        requests = list(server.requests)
    with link.lock:
        opened = list(link.opened)
    page = [r for r in requests if r["path"] == "/"]
    paint = report.get("paint")
    first_request_ms = (page[0]["time"] - started) * 1000 if page else float("nan")
    ready_ms = report["ready"] - started_epoch
    timeline = sorted([((t - started) * 1000, "connection opened") for t in opened] + [
        ((r["time"] - started) * 1000, f"{r['path'][:40]} {r['status']} {r['bytes'] / 1024:.0f} KiB")
        for r in requests] + [(paint - started_epoch, "first paint")] * bool(paint) + [
        (report["load"] - started_epoch, "load"), (ready_ms, "ready")])
    return process, {
        "first_request_ms": first_request_ms,
        "to_ready_ms": ready_ms - first_request_ms,
        "line_busy_ms": link.busy_seconds() * 1000,
        "connections": len(opened),
        "timeline": timeline,
        "paint_ms": paint - started_epoch if paint else float("nan"),
        "load_ms": report["load"] - started_epoch,
        "ready_ms": ready_ms,
        "requests": len([r for r in requests if r["path"] != "/report"]),
        "not_modified": len([r for r in requests if r["status"] == 304]),
        "kib": sum(r["bytes"] for r in requests) / 1024,
        "area": f"{report.get('width')}x{report.get('height')}",
        "load": os.getloadavg()[0],
    }


def close(session, process):
    session.close(session.window_of(process))
    harness.wait_exit(process, 30)


def measure(server, link, kind, command, args, start):
    with harness.Session(with_service=False) as session:
        if start == "returning":
            # Yesterday's run: the whole application, then closed as a user does.
            process, _ = start_and_wait(session, server, link, kind, command, args)
            time.sleep(2)  # the engine writes its caches and cookies a moment later
            close(session, process)
        process, run = start_and_wait(session, server, link, kind, command, args)
        close(session, process)
        return run


ROWS = [("first request (ms)", "first_request_ms", "{:.0f}"),
        ("first paint (ms)", "paint_ms", "{:.0f}"),
        ("load (ms)", "load_ms", "{:.0f}"),
        ("ready (ms)", "ready_ms", "{:.0f}"),
        ("from / to ready (ms)", "to_ready_ms", "{:.0f}"),
        ("line busy (ms)", "line_busy_ms", "{:.0f}"),
        ("connections opened", "connections", "{:.0f}"),
        ("requests answered", "requests", "{:.0f}"),
        ("of which 304", "not_modified", "{:.0f}"),
        ("KiB sent", "kib", "{:.0f}")]


def spread(values, middle):
    return f"{(max(values) - min(values)) / middle * 100:.0f} %" if middle else "-"


def print_tables(results, options):
    for start in options.starts:
        ours = results[start]["program"]
        others = [kind for kind in results[start] if kind != "program"]
        print(f"\n{start} start: medians of " +
              " + ".join(f"{len(results[start][kind])}" for kind in results[start]) +
              f" alternating runs ({', '.join(results[start])}); "
              f"link {options.rtt:g} ms round trip, {options.mbit:g} Mbit/s")
        loads = [run["load"] for kind in results[start] for run in results[start][kind]]
        print(f"load average (1 min) at the runs' ends: {min(loads):.1f} to {max(loads):.1f}, "
              f"median {statistics.median(loads):.1f}")
        names = {"MiniBrowser": "MB", "MiniBrowser sandboxed": "MB sandbox",
                 UNSANDBOXED: "no sandbox"}
        print(f"{'measure':<22}{'program':>10}{'spread':>8}" + "".join(
            f"{names[kind]:>12}{'ratio':>7}{'spread':>8}" for kind in others))
        for label, key, form in ROWS:
            a_values = [run[key] for run in ours]
            a = statistics.median(a_values)
            line = f"{label:<22}{form.format(a):>10}{spread(a_values, a):>8}"
            for kind in others:
                values = [run[key] for run in results[start][kind]]
                b = statistics.median(values)
                # The ratio is always ours against the other's.
                ratio = f"{a / b:.2f}" if b else "-"
                line += f"{form.format(b):>12}{ratio:>7}{spread(values, b):>8}"
            print(line)
        print("page area (" + " / ".join(results[start]) + "): " + " / ".join(
            ", ".join(sorted({r["area"] for r in results[start][kind]}))
            for kind in results[start]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=8, help="runs of each browser (default 8)")
    parser.add_argument("--start", choices=("first", "returning", "both"), default="both")
    parser.add_argument("--rtt", type=float, default=40.0, help="round trip in ms (default 40)")
    parser.add_argument("--mbit", type=float, default=20.0, help="line in Mbit/s (default 20)")
    parser.add_argument("--program", help="the test target built against " + ORIGIN +
                        " (default: built in build-link/)")
    parser.add_argument("--reference", default=proctree.REFERENCE_BROWSER,
                        help="the reference browser")
    parser.add_argument("--reference-sandbox", choices=("both", "on", "off"), default="both",
                        help="run the reference browser with the engine's web process sandbox "
                             "(--enable-sandbox, as the program runs), without it, or both "
                             "(default)")
    parser.add_argument("--trace", action="store_true",
                        help="print every run's timeline: connections, requests, paint, load")
    parser.add_argument("--unsandboxed", action="store_true",
                        help="also run the program without the web process sandbox")
    options = parser.parse_args()
    options.starts = ("first", "returning") if options.start == "both" else (options.start,)
    program = options.program or link_program(os.path.join(ROOT, "build-link"))
    enter_private_trust()

    directory = tempfile.mkdtemp(prefix="vidrana-link-")
    try:
        ca, certificate, key = link_site.make_certificates(os.path.join(directory, "tls"))
        trust_authority(ca, directory)
        site = link_site.Site()
        server = link_site.SiteServer(site, certificate, key)
        link = slow_link.SlowLink(PORT, server.port, options.rtt, options.mbit)
        print(f"site: {site.total_bytes / 1024:.0f} KiB in {len(site.files) + 1} files",
              file=sys.stderr)
        browsers = (("program", program, []),)
        if options.reference_sandbox in ("both", "off"):
            browsers += (("MiniBrowser", options.reference, [ORIGIN + "/"]),)
        if options.reference_sandbox in ("both", "on"):
            browsers += (("MiniBrowser sandboxed", options.reference,
                          ["--enable-sandbox", ORIGIN + "/"]),)
        if options.unsandboxed:
            browsers += ((UNSANDBOXED, program, []),)
        results = {start: {kind: [] for kind, _, _ in browsers} for start in options.starts}
        for i in range(options.runs):
            for start in options.starts:
                # Alternate which goes first, so neither always runs on a warmer machine.
                for kind, command, args in (browsers if i % 2 == 0 else browsers[::-1]):
                    run = measure(server, link, kind, command, args, start)
                    results[start][kind].append(run)
                    print(f"  {start} {kind} run {i + 1}: " + ", ".join(
                        f"{key} {run[key]:.0f}" for _, key, _ in ROWS) + f", area {run['area']}",
                        file=sys.stderr, flush=True)
                    if options.trace:
                        for at, what in run["timeline"]:
                            print(f"    {at:7.0f} ms  {what}", file=sys.stderr)
        link.stop()
        server.stop()
        print_tables(results, options)
    finally:
        with contextlib.suppress(OSError, subprocess.CalledProcessError):
            subprocess.run(["umount", SYSTEM_BUNDLE], check=True)
        shutil.rmtree(directory, ignore_errors=True)


if __name__ == "__main__":
    with contextlib.suppress(KeyboardInterrupt):
        main()
