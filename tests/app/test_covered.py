"""A window fully covered by other windows: its page is hidden to the engine,
as when minimised (visibilityState "hidden", no animation frames), and
visible, drawn afresh, as soon as any strip of the window shows again. On the
bare X server (which reports a fully obscured window) and under a window
manager with a compositor (where X reports nothing and the stacking tells)."""
import os
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import Session, wait_until  # noqa: E402
from Xlib import X, Xatom, Xutil  # noqa: E402

# Each time the page becomes visible it takes the next colour, so that the
# first frame drawn after uncovering can be told from the one kept before.
COLOURS = [(200, 30, 30), (30, 160, 40), (40, 60, 210), (220, 180, 20)]
PAGE = """<!doctype html><title>tapada</title>
<body style="margin:0;background:rgb(%s)"><script>
const colours = %s;
let frames = 0, shown = 0;
function loop() { frames++; requestAnimationFrame(loop); }
requestAnimationFrame(loop);
function report(value) { fetch("/report", {method: "POST", body: JSON.stringify(value)}); }
document.addEventListener("visibilitychange", () => {
  if (document.visibilityState === "visible") {
    shown++;
    document.body.style.background = "rgb(" + colours[shown %% colours.length] + ")";
  }
  report({visibility: document.visibilityState, shown});
});
setInterval(() => report({frames, state: document.visibilityState}), 250);
addEventListener("load", () => report({visibility: document.visibilityState, shown}));
</script></body>""" % (",".join(map(str, COLOURS[0])),
                       [",".join(map(str, c)) for c in COLOURS])

# Program windows sit at the centre; a cover this much larger on every side
# also hides our frame, when a window manager adds one.
MARGIN = 60


def reports_with(service, key):
    with service.lock:
        return [r for r in service.reports if isinstance(r, dict) and key in r]


class Desktop:
    """The program's window on one X server, the plain windows mapped over it,
    and what the page told."""

    def __init__(self, session, managed):
        self.session = session
        self.display = session.display
        self.managed = managed
        self.covers = []

    def program_window(self, program):
        if not self.managed:
            return self.session.window_of(program)
        # Managed, top-level windows are frames: the manager lists its clients.
        root = self.display.screen().root
        clients = self.display.intern_atom("_NET_CLIENT_LIST")
        pid = self.display.intern_atom("_NET_WM_PID")

        def find():
            listed = root.get_full_property(clients, Xatom.WINDOW)
            for wid in listed.value if listed else []:
                window = self.display.create_resource_object("window", wid)
                owner = window.get_full_property(pid, Xatom.CARDINAL)
                if owner and owner.value[0] == program.pid and \
                        window.get_attributes().map_state == X.IsViewable:
                    return window
            return None
        return wait_until(find, 30, what="the program's managed window")

    def cover(self, x, y, width, height):
        """A plain opaque window mapped at (x, y), placed as asked."""
        screen = self.display.screen()
        window = screen.root.create_window(x, y, width, height, 0, screen.root_depth,
                                           X.InputOutput, X.CopyFromParent,
                                           background_pixel=screen.black_pixel)
        window.set_wm_normal_hints(flags=Xutil.USPosition | Xutil.USSize, x=x, y=y,
                                   width=width, height=height)
        window.set_wm_name("tapa")
        window.map()
        self.display.sync()
        self.covers.append(window)
        return window

    def move(self, window, x, y):
        window.configure(x=x, y=y)
        self.display.sync()

    def visibility(self, service):
        told = reports_with(service, "visibility")
        return told[-1]["visibility"] if told else None

    def wait_visibility(self, service, state, timeout):
        started = time.monotonic()
        wait_until(lambda: self.visibility(service) == state, timeout,
                   what=f"the page to be {state}")
        return time.monotonic() - started


def frames_between(service, seconds):
    """Animation frames the page counted over the next `seconds`."""
    before = reports_with(service, "frames")[-1]["frames"]
    time.sleep(seconds)
    return reports_with(service, "frames")[-1]["frames"] - before


class CoveredTest(unittest.TestCase):
    def run_covering(self, session, managed, strip):
        desktop = Desktop(session, managed)
        session.service.page = PAGE
        program = session.start_program()
        window = desktop.program_window(program)
        service = session.service
        desktop.wait_visibility(service, "visible", 30)
        wait_until(lambda: reports_with(service, "frames"), 10, what="frame counts")
        self.assertGreater(frames_between(service, 0.6), 10, "animation frames while shown")
        left, top, width, height = session.geometry(window)

        # One window over all of it: hidden, and no more animation frames.
        over = desktop.cover(left - MARGIN, top - MARGIN, width + 2 * MARGIN,
                             height + 2 * MARGIN)
        desktop.wait_visibility(service, "hidden", 2)
        time.sleep(0.3)
        self.assertEqual(frames_between(service, 1.2), 0, "animation frames while covered")

        # Moved right: a strip of ours on the left shows, and the page is
        # visible at once and drawn afresh in the new colour.
        shown_before = reports_with(service, "visibility")[-1]["shown"]
        fresh = COLOURS[(shown_before + 1) % len(COLOURS)]
        desktop.move(over, left + strip, top - MARGIN)
        uncovered = time.monotonic()
        seen = []

        def strip_fresh():
            colour = session.pixel(window, strip // 2, height // 2)
            if not seen or seen[-1][1] != colour:
                seen.append((round(time.monotonic() - uncovered, 3), colour))
            return colour == fresh
        wait_until(strip_fresh, 2, interval=0.005, what=f"the strip in {fresh}")
        drawn = time.monotonic() - uncovered
        self.assertEqual(desktop.visibility(service), "visible")
        self.assertGreater(frames_between(service, 0.6), 10, "animation frames once shown")
        print(f"\nuncovered ({'managed' if managed else 'bare X'}): fresh frame after "
              f"{drawn * 1000:.0f} ms; colours seen in the strip: {seen}", file=sys.stderr)

        # Two windows together cover it, neither alone: hidden again; one
        # gone, visible again.
        second = desktop.cover(left - MARGIN, top - MARGIN, strip + 2 * MARGIN,
                               height + 2 * MARGIN)
        desktop.wait_visibility(service, "hidden", 2)
        second.unmap()
        session.display.sync()
        desktop.wait_visibility(service, "visible", 2)

        # A window beside ours, however close, hides nothing.
        desktop.move(over, left + width + MARGIN, top - MARGIN)
        beside = desktop.cover(left + width + (MARGIN if managed else 0), top, 200, height)
        time.sleep(0.5)
        self.assertEqual(desktop.visibility(service), "visible")
        beside.destroy()
        self.assertIsNone(program.poll())

    def test_covered_on_bare_x(self):
        with Session() as session:
            self.run_covering(session, managed=False, strip=1)

    @unittest.skipUnless(shutil.which("openbox") and shutil.which("xcompmgr"),
                         "needs openbox and xcompmgr (scripts/install-deps.sh)")
    def test_covered_under_a_compositing_window_manager(self):
        with Session() as session:
            env = session.environment()
            display = session.display
            root = display.screen().root
            for command, ready in (
                    (["openbox", "--sm-disable"], "_NET_SUPPORTING_WM_CHECK"),
                    (["xcompmgr"], "_NET_WM_CM_S0")):
                process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL)
                session.callback(lambda p=process: (p.terminate(), p.wait(10)))
                atom = display.intern_atom(ready)
                if ready.startswith("_NET_WM_CM"):
                    wait_until(lambda a=atom: display.get_selection_owner(a) != X.NONE, 10,
                               what="the compositor")
                else:
                    wait_until(lambda a=atom: root.get_full_property(a, Xatom.WINDOW), 10,
                               what="the window manager")
            # A frame's border shows beside the strip: leave a wider one.
            self.run_covering(session, managed=True, strip=30)


if __name__ == "__main__":
    unittest.main()
