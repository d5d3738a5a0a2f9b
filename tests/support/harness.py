"""Shared parts of the GUI tests: a private X server, a private session bus,
the local mock service that the test build's origin points at, the program
under test, and X11 queries on its window.

Everything listens on loopback, on a port of this process's own, or on
sockets in a temporary directory, so that tests run side by side; every wait
is bounded."""
import atexit
import contextlib
import ctypes
import errno
import http.server
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unicodedata
from urllib.parse import urlsplit

from Xlib import X, XK, Xatom, Xutil, display as xdisplay, protocol
from Xlib.ext import xtest

XK.load_keysym_group("xkb")  # the dead keys

PROGRAM = os.environ.get("VIDRANA_TEST_PROGRAM", "")
# The test build reads its service origin from this variable (the shipped
# program never does); every program a session starts is given ORIGIN in it.
ORIGIN_VARIABLE = "VIDRANA_TEST_SERVICE_ORIGIN"
# Ports this process holds: origin -> a socket bound to it, never listening.
_RESERVED = {}
atexit.register(lambda: [holder.close() for holder in _RESERVED.values()])


def reserve_origin(host="127.0.0.1"):
    """An http origin on `host` with a port that is this process's until it
    ends: the kernel's free port, bound by a socket kept here, so that no other
    run can take it, and not listening, so that connections are refused until
    a MockService serves it. Binding port 0 leaves no gap between choosing the
    port and holding it."""
    holder = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    # Lets the MockService's own listening socket bind the port beside it.
    holder.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    holder.bind((host, 0))
    origin = f"http://{host}:{holder.getsockname()[1]}"
    _RESERVED[origin] = holder
    return origin


# The mock service's origin for this process, which the tests build their
# addresses from. A benchmark points it at the origin of the build it runs.
ORIGIN = reserve_origin()
HERE = os.path.dirname(os.path.abspath(__file__))
# For a page whose fields a test types into: the page says when a text field
# takes the focus. The engine queues keys apart from the pointer's events, so
# a key typed straight after a click may reach the page before the click does.
FOCUS_REPORTER = """<script>addEventListener("focusin", (event) => {
  if (event.target.matches("input, textarea, [contenteditable]")) {
    fetch("/report", {method: "POST", body: JSON.stringify({field_focused: event.target.tagName})});
  }
});</script>"""
DESKTOP_USER_AGENT = ("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 "
                      "(KHTML, like Gecko) Chrome/126.0.0.0 Safari/537.36 VidranaDesktop/1.0")


_XKBCOMMON = ctypes.CDLL("libxkbcommon.so.0")
_XKBCOMMON.xkb_keysym_to_utf32.argtypes = [ctypes.c_uint32]
_XKBCOMMON.xkb_keysym_to_utf32.restype = ctypes.c_uint32


def keysym_text(keysym):
    """The character a keysym types, or "" for one that types none."""
    code = _XKBCOMMON.xkb_keysym_to_utf32(keysym)
    return chr(code) if code else ""


def wait_until(predicate, timeout, interval=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


class Xvfb:
    """A private X server on a free display number, 1920 x 1080 x 24."""

    def __init__(self):
        read_fd, write_fd = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1920x1080x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.name = f":{number}"

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


class PrivateBus:
    """A session bus of our own, without the machine's service directories, so
    nothing on the machine can be auto-started on it. With `accessibility`,
    the one service it starts is the accessibility bus (org.a11y.Bus), as on
    a desktop where a screen reader may run; it starts with `env`."""

    A11Y_BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

    def __init__(self, directory, accessibility=False, env=None):
        config = os.path.join(directory, "bus.conf")
        with open(os.path.join(HERE, "private_bus.conf"), encoding="utf-8") as f:
            template = f.read()
        services = ""
        if accessibility:
            service_directory = os.path.join(directory, "bus-services")
            os.makedirs(service_directory)
            with open(os.path.join(service_directory, "org.a11y.Bus.service"), "w",
                      encoding="utf-8") as f:
                f.write(f"[D-BUS Service]\nName=org.a11y.Bus\nExec={self.A11Y_BUS_LAUNCHER}\n")
            services = f"<servicedir>{service_directory}</servicedir>"
        with open(config, "w", encoding="utf-8") as f:
            f.write(template.replace("@SOCKET_PATH@", os.path.join(directory, "bus"))
                    .replace("</busconfig>", services + "</busconfig>"))
        self.process = subprocess.Popen(
            ["dbus-daemon", "--config-file", config, "--nofork", "--print-address"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env)
        self.address = self.process.stdout.readline().strip()
        if not self.address:
            raise RuntimeError("dbus-daemon did not start")

    def stop(self):
        self.process.terminate()
        self.process.wait(10)
        self.process.stdout.close()


class NotificationRecorder:
    """The recording notification server of notification_recorder.py, which
    also records the launcher entry updates on the bus and is the session's
    file manager."""

    def __init__(self, bus_address, directory, hold_seconds=0):
        self.log = os.path.join(directory, "notifications.jsonl")
        self.launcher_log = os.path.join(directory, "launcher.jsonl")
        self.file_manager_log = os.path.join(directory, "file-manager.jsonl")
        for log in (self.log, self.launcher_log, self.file_manager_log):
            open(log, "w").close()
        self.bus_address = bus_address
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=bus_address)
        self.process = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(HERE, "notification_recorder.py"), self.log,
             "--hold-seconds", str(hold_seconds), "--launcher-log", self.launcher_log,
             "--file-manager-log", self.file_manager_log],
            env=env, stdout=subprocess.PIPE, text=True)
        if self.process.stdout.readline().strip() != "ready":
            raise RuntimeError("notification recorder did not start")
        self.process.stdout.close()

    @staticmethod
    def read(log):
        with open(log, encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.strip()]

    def calls(self):
        return self.read(self.log)

    def launcher_updates(self):
        return self.read(self.launcher_log)

    def invoke_action(self, notification_id, key):
        """As if the user chose the action `key` of the notification."""
        subprocess.run(["dbus-send", f"--bus={self.bus_address}", "--type=method_call",
                        "--print-reply", "--dest=org.freedesktop.Notifications",
                        "/org/freedesktop/Notifications",
                        "com.vidrana.Test.Notifications.InvokeAction",
                        f"uint32:{notification_id}", f"string:{key}"],
                       check=True, stdout=subprocess.DEVNULL, timeout=10)

    def shown_items(self):
        """The ShowItems calls its file manager received so far."""
        return self.read(self.file_manager_log)

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


class MockService:
    """The hosted service as the test build sees it: an HTTP server on the
    port of ORIGIN, or of another origin (another site). `routes` maps a path to a function of the request that
    returns (status, headers, body), `fallback` answers the others; every
    request is recorded, and pages report results by POSTing JSON to /report.
    A body may also be an iterable of byte chunks, with its Content-Length
    among the headers: it is sent chunk by chunk as the iterable yields."""

    def __init__(self, origin=None):
        # Read at call time: a benchmark sets ORIGIN to the build it runs.
        parts = urlsplit(origin or ORIGIN)
        self.routes = {}
        # Answers every path that `routes` lacks, "/" included, when set.
        self.fallback = None
        self.requests = []
        self.reports = []
        self.page = "<!doctype html><title>mock</title><p>mock service</p>"
        self.lock = threading.Lock()
        service = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def handle_any(self):
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length) if length else b""
                request = {"method": self.command, "path": self.path,
                           "headers": list(self.headers.items()), "body": body,
                           "time": time.monotonic()}
                with service.lock:
                    service.requests.append(request)
                path = self.path.split("?", 1)[0]
                if path == "/report" and self.command == "POST":
                    with service.lock:
                        service.reports.append(json.loads(body or b"null"))
                    status, headers, reply = 204, [], b""
                elif path in service.routes:
                    status, headers, reply = service.routes[path](request)
                elif service.fallback is not None:
                    status, headers, reply = service.fallback(request)
                elif path == "/":
                    status, headers, reply = 200, [("Content-Type", "text/html; charset=utf-8")], \
                        service.page.encode()
                else:
                    status, headers, reply = 404, [("Content-Type", "text/plain")], b"not found"
                self.send_response(status)
                announced = None
                for name, value in headers:
                    self.send_header(name, value)
                    if name.lower() == "content-length":
                        announced = int(value)
                streamed = not isinstance(reply, bytes)
                if announced is None:
                    self.send_header("Content-Length", str(len(reply)))
                elif streamed or announced > len(reply):
                    # A body cut short: the connection closes mid-way.
                    self.close_connection = True
                self.end_headers()
                if self.command == "HEAD":
                    return
                if not streamed:
                    self.wfile.write(reply)
                    return
                # A body given as chunks (a generator that may wait between
                # them) is sent as they come.
                try:
                    for chunk in reply:
                        self.wfile.write(chunk)
                        self.wfile.flush()
                except (BrokenPipeError, ConnectionResetError):
                    pass  # the client went away

            do_GET = do_POST = do_HEAD = handle_any

        http.server.ThreadingHTTPServer.allow_reuse_address = True
        # A reserved port is this process's alone: found taken, it is a second
        # service of ours on the same origin, a fault. A port fixed at build
        # time (a benchmark's, the demo's) another program may hold a while.
        reserved = f"{parts.scheme}://{parts.netloc}" in _RESERVED

        def bind():
            try:
                return http.server.ThreadingHTTPServer((parts.hostname, parts.port), Handler)
            except OSError as error:
                if error.errno != errno.EADDRINUSE or reserved:
                    raise
                return None
        self.server = wait_until(bind, 180, interval=0.5, what=f"port {parts.port} to be free")
        self.server.daemon_threads = True
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def requests_for(self, path):
        with self.lock:
            return [r for r in self.requests if r["path"].split("?", 1)[0] == path]

    def focus_reports(self):
        """How many times a field took the focus (see FOCUS_REPORTER)."""
        with self.lock:
            return len([r for r in self.reports if isinstance(r, dict) and "field_focused" in r])

    def wait_for_report(self, key, timeout=30):
        def find():
            with self.lock:
                for report in self.reports:
                    if isinstance(report, dict) and key in report:
                        return report
            return None
        return wait_until(find, timeout, what=f"the page's report '{key}'")

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def header(request, name):
    for key, value in request["headers"]:
        if key.lower() == name.lower():
            return value
    return None


class Session(contextlib.ExitStack):
    """One test's world: temporary home, X server, session bus and, unless
    told otherwise, the mock service on ORIGIN. Programs started through it
    are given ORIGIN and are killed when it closes."""

    def __init__(self, with_recorder=False, recorder_hold_seconds=0, with_service=True,
                 with_handlers=False, with_accessibility=False):
        super().__init__()
        self.with_accessibility = with_accessibility
        self.with_handlers = with_handlers
        self.with_service = with_service
        self.with_recorder = with_recorder
        self.recorder_hold_seconds = recorder_hold_seconds
        self.programs = []

    def __enter__(self):
        super().__enter__()
        try:
            return self.start()
        except BaseException:
            # `with` calls no __exit__ when __enter__ raises: stop what did start
            # (the X server, the bus, the recorder) rather than orphan it.
            contextlib.ExitStack.close(self)  # close() here is the window one
            raise

    def __exit__(self, kind, value, traceback):
        # A failing test shows what the program said, before its folder goes.
        if kind is not None:
            for process in self.programs:
                with contextlib.suppress(OSError):
                    lines = stderr_of(process).splitlines()[-40:]
                    state = "running" if process.poll() is None else f"exit {process.returncode}"
                    print(f"--- program {process.pid} ({state}), last standard error lines:",
                          *lines, sep="\n", file=sys.stderr)
        return super().__exit__(kind, value, traceback)

    def start(self):
        # Short: the web process's sockets live in the runtime directory below
        # it, and a socket path holds at most 108 bytes.
        self.directory = tempfile.mkdtemp(prefix="vidrana-gui-")
        self.callback(shutil.rmtree, self.directory, ignore_errors=True)
        self.home = os.path.join(self.directory, "home")
        os.makedirs(self.home, mode=0o700)
        self.runtime = os.path.join(self.directory, "runtime")
        os.makedirs(self.runtime, mode=0o700)
        self.xvfb = Xvfb()
        self.callback(self.xvfb.stop)
        # The accessibility bus's launcher finds the display it announces
        # itself on in the bus's environment.
        self.bus = PrivateBus(self.directory, accessibility=self.with_accessibility,
                              env=dict(os.environ, DISPLAY=self.xvfb.name, HOME=self.home,
                                       XDG_RUNTIME_DIR=self.runtime))
        self.callback(self.bus.stop)
        self.recorder = None
        if self.with_recorder:
            self.recorder = NotificationRecorder(self.bus.address, self.directory,
                                                 self.recorder_hold_seconds)
            self.callback(self.recorder.stop)
        self.service = None
        if self.with_service:
            self.service = MockService()
            self.callback(self.service.stop)
        if self.with_handlers:
            self.install_recording_handlers()
        self.callback(self.kill_programs)
        self.display = xdisplay.Display(self.xvfb.name)
        self.callback(self.display.close)
        return self

    def environment(self, **extra):
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "DISPLAY": self.xvfb.name,
            "DBUS_SESSION_BUS_ADDRESS": self.bus.address,
            "XDG_RUNTIME_DIR": self.runtime,
            "WEBKIT_DISABLE_COMPOSITING_MODE": "1",
            "LANG": "C.UTF-8",
            ORIGIN_VARIABLE: ORIGIN,
        }
        env.update(extra)
        return {k: v for k, v in env.items() if v is not None}

    def start_program(self, args=(), program=None, **env):
        log = tempfile.NamedTemporaryFile(dir=self.directory, prefix="stderr-", delete=False)
        process = subprocess.Popen([program or PROGRAM, *args], env=self.environment(**env),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=log)
        process.stderr_path = log.name
        log.close()
        self.programs.append(process)
        return process

    def start_on_page(self, page, **env):
        """Starts the program on `page`, which reports {loaded: ...} when it
        has loaded, and gives its window the keys: (program, window)."""
        self.service.page = page
        program = self.start_program(**env)
        window = self.window_of(program)
        self.service.wait_for_report("loaded")
        time.sleep(0.5)
        self.focus(window)
        return program, window

    def kill_programs(self):
        for process in self.programs:
            if process.poll() is None:
                process.kill()
                process.wait(10)

    # The desktop's URI handlers ------------------------------------------------

    HANDLED_SCHEMES = ("http", "https", "mailto", "tel", "zoommtg")

    def install_recording_handlers(self):
        """Points the desktop's default handlers for web and message links at
        a script that records what it is given, one address a line."""
        self.opened_log = os.path.join(self.directory, "opened.txt")
        script = os.path.join(self.directory, "record-uri")
        with open(script, "w", encoding="utf-8") as f:
            f.write(f"#!/bin/sh\nfor uri in \"$@\"; do printf '%s\\n' \"$uri\" >> '{self.opened_log}'; done\n")
        os.chmod(script, 0o755)
        applications = os.path.join(self.home, ".local", "share", "applications")
        os.makedirs(applications)
        mime_types = "".join(f"x-scheme-handler/{s};" for s in self.HANDLED_SCHEMES)
        with open(os.path.join(applications, "recorder.desktop"), "w", encoding="utf-8") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Recorder\n"
                    f"Exec={script} %u\nMimeType={mime_types}\nNoDisplay=true\n")
        config = os.path.join(self.home, ".config")
        os.makedirs(config)
        with open(os.path.join(config, "mimeapps.list"), "w", encoding="utf-8") as f:
            f.write("[Default Applications]\n")
            for scheme in self.HANDLED_SCHEMES:
                f.write(f"x-scheme-handler/{scheme}=recorder.desktop\n")

    def opened(self):
        """The addresses handed to the desktop's handlers so far."""
        try:
            with open(self.opened_log, encoding="utf-8") as f:
                return [line.rstrip("\n") for line in f if line.strip()]
        except FileNotFoundError:
            return []

    # Real input through XTest --------------------------------------------------

    def focus(self, window):
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        self.display.sync()

    def point_away(self):
        """The pointer off every window of ours: with no window manager, the
        window under it is the active one."""
        xtest.fake_input(self.display, X.MotionNotify, x=1, y=1)
        self.display.sync()

    def click_field(self, window, x, y):
        """Clicks a text field of a page that carries FOCUS_REPORTER and waits
        until the page says a field has taken the focus."""
        seen = self.service.focus_reports()
        self.click(window, x, y)
        wait_until(lambda: self.service.focus_reports() > seen, 10,
                   what="the field to take the focus")

    def click(self, window, x, y, button=1):
        """A press and release at (x, y) of the window's content."""
        left, top, _, _ = self.geometry(window)
        xtest.fake_input(self.display, X.MotionNotify, x=left + x, y=top + y)
        self.display.sync()
        time.sleep(0.05)
        xtest.fake_input(self.display, X.ButtonPress, button)
        self.display.sync()
        time.sleep(0.05)
        xtest.fake_input(self.display, X.ButtonRelease, button)
        self.display.sync()

    def drag(self, source, x0, y0, target, x1, y1, accepted):
        """Presses at (x0, y0) of the source window, moves in steps to (x1, y1)
        of the target window and lets go there once `accepted()` says the
        target has taken the drag over: a real drag between programs."""
        source_left, source_top, _, _ = self.geometry(source)
        target_left, target_top, _, _ = self.geometry(target)
        start = (source_left + x0, source_top + y0)
        end = (target_left + x1, target_top + y1)

        def move(x, y):
            xtest.fake_input(self.display, X.MotionNotify, x=x, y=y)
            self.display.sync()
        move(*start)
        time.sleep(0.1)
        xtest.fake_input(self.display, X.ButtonPress, 1)
        self.display.sync()
        steps = 20
        for step in range(1, steps + 1):
            move(start[0] + (end[0] - start[0]) * step // steps,
                 start[1] + (end[1] - start[1]) * step // steps)
            time.sleep(0.02)
        nudge = [0]

        def taken():
            # Each position is answered in turn; small moves keep asking.
            nudge[0] ^= 1
            move(end[0] + nudge[0], end[1])
            return accepted()
        wait_until(taken, 20, interval=0.1, what="the drag to be accepted")
        time.sleep(0.1)
        xtest.fake_input(self.display, X.ButtonRelease, 1)
        self.display.sync()

    def keycode(self, name):
        keysym = XK.string_to_keysym(name)
        found = self._key_for(lambda candidate: candidate == keysym)
        if found is None:
            raise AssertionError(f"no key for {name}")
        return found[0]

    def keyboard_map(self):
        """Each keycode's keysyms, by level, as the server has them now: read
        afresh, since a layout set meanwhile changes them."""
        first = self.display.display.info.min_keycode
        count = self.display.display.info.max_keycode - first + 1
        rows = self.display.get_keyboard_mapping(first, count)
        return {first + i: list(row) for i, row in enumerate(rows)}

    def _key_for(self, wanted, levels=None):
        """(keycode, level) of the first key whose keysym at one of `levels`
        (all, by default), the lower first, is `wanted`; or None."""
        keyboard = self.keyboard_map()
        if levels is None:
            levels = range(max(len(keysyms) for keysyms in keyboard.values()))
        for level in levels:
            for code, keysyms in sorted(keyboard.items()):
                if level < len(keysyms) and keysyms[level] and wanted(keysyms[level]):
                    return code, level
        return None

    def set_layout(self, layout):
        """The keyboard layout of the private X server, as setxkbmap names it."""
        subprocess.run(["setxkbmap", "-display", self.xvfb.name, layout], check=True,
                       timeout=30)
        self.display.sync()

    def type_on_layout(self, text):
        """Types `text` as a person would on the current layout: each character
        on the key and level that gives it (Shift, AltGr, both), and one that
        the layout lacks as a dead key then its base letter. Any character the
        layout cannot give is a test error, not a silent skip."""
        strokes = []
        for char in text:
            keys = self._strokes_for(char)
            if keys is None:
                raise AssertionError(f"the layout cannot type {char!r}")
            strokes.extend(keys)
        for code, modifiers in strokes:
            for modifier in modifiers:
                xtest.fake_input(self.display, X.KeyPress, modifier)
            xtest.fake_input(self.display, X.KeyPress, code)
            xtest.fake_input(self.display, X.KeyRelease, code)
            for modifier in reversed(modifiers):
                xtest.fake_input(self.display, X.KeyRelease, modifier)
            self.display.sync()
            time.sleep(0.02)

    # The dead key that puts each combining mark on the letter typed after it.
    DEAD_KEYS = {"\u0301": "dead_acute", "\u0300": "dead_grave", "\u0302": "dead_circumflex",
                 "\u0303": "dead_tilde", "\u0308": "dead_diaeresis"}

    def _strokes_for(self, char):
        """[(keycode, modifier keycodes)] that type `char`, or None."""
        stroke = self._stroke_for_keysym(lambda keysym: keysym_text(keysym) == char)
        if stroke is not None:
            return [stroke]
        base, *marks = unicodedata.normalize("NFD", char)
        if len(marks) != 1 or marks[0] not in self.DEAD_KEYS:
            return None
        dead = XK.string_to_keysym(self.DEAD_KEYS[marks[0]])
        rest = self._strokes_for(base)
        stroke = self._stroke_for_keysym(lambda keysym: keysym == dead)
        return None if stroke is None or rest is None else [stroke, *rest]

    # The levels of the first group in the server's core map, with the
    # modifiers that reach them: plain, Shift, and (past the second group's
    # two) AltGr, AltGr with Shift.
    LEVEL_MODIFIERS = {0: [], 1: ["Shift_L"], 4: ["ISO_Level3_Shift"],
                       5: ["ISO_Level3_Shift", "Shift_L"]}

    def _stroke_for_keysym(self, wanted):
        found = self._key_for(wanted, self.LEVEL_MODIFIERS)
        if found is None:
            return None
        code, level = found
        return code, [self.keycode(m) for m in self.LEVEL_MODIFIERS[level]]

    def key(self, combination):
        """Presses a combination such as "ctrl+shift+r", "alt+Left" or "F5"."""
        names = {"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L"}
        parts = combination.split("+") if combination != "+" else ["+"]
        *modifiers, last = parts
        codes = [self.keycode(names[m]) for m in modifiers] + [self.keycode(last)]
        for code in codes:
            xtest.fake_input(self.display, X.KeyPress, code)
            self.display.sync()
        for code in reversed(codes):
            xtest.fake_input(self.display, X.KeyRelease, code)
            self.display.sync()
        time.sleep(0.05)

    def type_text(self, text):
        for char in text:
            shifted = char.isupper()
            code = self.keycode(char if char != " " else "space")
            if shifted:
                xtest.fake_input(self.display, X.KeyPress, self.keycode("Shift_L"))
            xtest.fake_input(self.display, X.KeyPress, code)
            xtest.fake_input(self.display, X.KeyRelease, code)
            if shifted:
                xtest.fake_input(self.display, X.KeyRelease, self.keycode("Shift_L"))
            self.display.sync()
            time.sleep(0.02)

    def pixel(self, window, x, y):
        """The (red, green, blue) of one pixel of the window's content."""
        image = window.get_image(x, y, 1, 1, X.ZPixmap, 0xffffffff)
        blue, green, red = image.data[0], image.data[1], image.data[2]
        return red, green, blue

    def windows_of(self, process):
        """Every mapped top-level window of the process."""
        return self._mapped_of(process, self.display.screen().root.query_tree().children)

    def _mapped_of(self, process, windows):
        """Those of `windows` that are mapped and belong to the process."""
        pid_atom = self.display.intern_atom("_NET_WM_PID")
        found = []
        for window in windows:
            try:
                pid = window.get_full_property(pid_atom, Xatom.CARDINAL)
                if pid and pid.value[0] == process.pid and \
                        window.get_attributes().map_state == X.IsViewable:
                    found.append(window)
            except Exception:
                continue
        return found

    def _first_of(self, process, listed, timeout, what):
        """Waits for a mapped window of the process among those `listed()` gives."""
        def find():
            if process.poll() is not None:
                raise AssertionError(f"the program exited with {process.returncode}")
            found = self._mapped_of(process, listed())
            return found[0] if found else None
        return wait_until(find, timeout, what=what)

    def new_window(self, process, known, timeout=20, what="a new window"):
        """A mapped top-level window of the process that is none of `known`."""
        ids = {window.id for window in known}

        def find():
            if process.poll() is not None:
                raise AssertionError(f"the program exited with {process.returncode} "
                                     f"while waiting for {what}")
            return [w for w in self.windows_of(process) if w.id not in ids]
        return wait_until(find, timeout, what=what)[0]

    def answer(self, process, known, keys, what="the question"):
        """Waits for a question of the program over the windows `known`, checks
        its title, answers it with `keys` and waits for it to go."""
        question = self.new_window(process, known, what=what)
        assert self.title(question) == "Vidrana", self.title(question)
        self.focus(question)
        self.key(keys)
        wait_until(lambda: question.id not in {w.id for w in self.windows_of(process)}, 10,
                   what=f"{what} to close")

    # X11 queries -----------------------------------------------------------

    def window_of(self, process, timeout=30):
        """The top-level, mapped window that belongs to the process."""
        return self._first_of(process, lambda: self.display.screen().root.query_tree().children,
                              timeout, "the program's window")

    # A window manager ----------------------------------------------------------

    def start_window_manager(self, compositor=False):
        """Runs openbox on the session's display (and xcompmgr, a compositing
        manager, when asked) until the session closes; returns once they own
        the display."""
        root = self.display.screen().root
        steps = [(["openbox", "--sm-disable"],
                  lambda: root.get_full_property(
                      self.display.intern_atom("_NET_SUPPORTING_WM_CHECK"), Xatom.WINDOW))]
        if compositor:
            steps.append((["xcompmgr"], lambda: self.display.get_selection_owner(
                self.display.intern_atom("_NET_WM_CM_S0")) != X.NONE))
        for command, ready in steps:
            process = subprocess.Popen(command, env=self.environment(),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.callback(lambda p=process: (p.terminate(), p.wait(10)))
            wait_until(ready, 10, what=f"{command[0]} to take the display")

    def _managed_windows(self):
        """The windows the window manager lists (under a manager the root's
        children are its frames)."""
        windows = self.display.screen().root.get_full_property(
            self.display.intern_atom("_NET_CLIENT_LIST"), Xatom.WINDOW)
        return [self.display.create_resource_object("window", wid)
                for wid in (windows.value if windows else [])]

    def managed_window_of(self, process, timeout=30):
        """The process's mapped window among those the window manager lists."""
        return self._first_of(process, self._managed_windows, timeout,
                              "the program's managed window")

    def managed_windows_of(self, process):
        """Every mapped window of the process the window manager lists."""
        return self._mapped_of(process, self._managed_windows())

    def opaque_window(self, x, y, width, height):
        """A plain black window mapped at (x, y), where a window manager is
        asked to leave it."""
        screen = self.display.screen()
        window = screen.root.create_window(x, y, width, height, 0, screen.root_depth,
                                           X.InputOutput, X.CopyFromParent,
                                           background_pixel=screen.black_pixel)
        window.set_wm_normal_hints(flags=Xutil.USPosition | Xutil.USSize, x=x, y=y,
                                   width=width, height=height)
        window.set_wm_name("tapa")
        window.map()
        self.display.sync()
        return window

    def minimise(self, window):
        """Asks the window manager to minimise the window (ICCCM's WM_CHANGE_STATE)."""
        root = self.display.screen().root
        event = protocol.event.ClientMessage(
            window=window, client_type=self.display.intern_atom("WM_CHANGE_STATE"),
            data=(32, [Xutil.IconicState, 0, 0, 0, 0]))
        root.send_event(event, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.display.sync()

    def activate(self, window):
        """Asks the window manager to show, raise and focus the window, as a
        task bar does."""
        root = self.display.screen().root
        event = protocol.event.ClientMessage(
            window=window, client_type=self.display.intern_atom("_NET_ACTIVE_WINDOW"),
            data=(32, [2, X.CurrentTime, 0, 0, 0]))
        root.send_event(event, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.display.sync()

    def title(self, window):
        prop = window.get_full_property(self.display.intern_atom("_NET_WM_NAME"),
                                        self.display.intern_atom("UTF8_STRING"))
        return prop.value.decode() if prop else window.get_wm_name()

    def geometry(self, window):
        g = window.get_geometry()
        origin = window.translate_coords(self.display.screen().root, 0, 0)
        return (-origin.x, -origin.y, g.width, g.height)

    def close(self, window):
        protocols = self.display.intern_atom("WM_PROTOCOLS")
        delete = self.display.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event)
        self.display.flush()


def stderr_of(process):
    with open(process.stderr_path, encoding="utf-8", errors="replace") as f:
        return f.read()


def wait_exit(process, timeout=30):
    return process.wait(timeout)


def kill_group(process):
    with contextlib.suppress(ProcessLookupError):
        os.kill(process.pid, signal.SIGKILL)


# Processes -----------------------------------------------------------------

def process_table():
    """Every process now: pid -> (name, parent pid, session id)."""
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="utf-8", errors="replace") as f:
                stat = f.read()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()  # state, ppid, pgrp, session, ...
        table[int(entry)] = (stat[stat.index("(") + 1:stat.rindex(")")], int(fields[1]),
                             int(fields[3]))
    return table


def descendants(pid, table=None):
    """The processes below pid, at any depth (a sandboxed web process runs
    under bubblewrap, not under the program itself)."""
    table = process_table() if table is None else table
    found, parents = [], {pid}
    while parents:
        below = [p for p, (_, ppid, _) in table.items() if ppid in parents]
        found.extend(below)
        parents = set(below)
    return found
