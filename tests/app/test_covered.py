"""A window fully covered by other windows: its page is hidden to the engine,
as when minimised (visibilityState "hidden", no animation frames), and
visible, drawn afresh, as soon as any strip of the window shows again. On the
bare X server (which reports a fully obscured window) and under a window
manager with a compositor (where X reports nothing and the stacking tells)."""
import os
import shutil
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import Session, wait_until  # noqa: E402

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
document.addEventListener("keydown", (event) => report({key: event.key}));
</script></body>""" % (",".join(map(str, COLOURS[0])),
                       [",".join(map(str, c)) for c in COLOURS])

# Program windows sit at the centre; a cover this much larger on every side
# also hides our frame, when a window manager adds one.
MARGIN = 60


def reports_with(service, key):
    with service.lock:
        return [r for r in service.reports if isinstance(r, dict) and key in r]


def visibility(service):
    told = reports_with(service, "visibility")
    return told[-1]["visibility"] if told else None


def wait_visibility(service, state, timeout):
    wait_until(lambda: visibility(service) == state, timeout, what=f"the page to be {state}")


def frames_between(service, seconds):
    """Animation frames the page counted over the next `seconds`."""
    before = reports_with(service, "frames")[-1]["frames"]
    time.sleep(seconds)
    return reports_with(service, "frames")[-1]["frames"] - before


class CoveredTest(unittest.TestCase):
    def run_covering(self, session, managed, strip):
        session.service.page = PAGE
        program = session.start_program()
        window = session.managed_window_of(program) if managed else session.window_of(program)
        service = session.service
        wait_visibility(service, "visible", 30)
        wait_until(lambda: reports_with(service, "frames"), 10, what="frame counts")
        self.assertGreater(frames_between(service, 0.6), 10, "animation frames while shown")
        left, top, width, height = session.geometry(window)

        # One window over all of it: hidden, and no more animation frames.
        over = session.opaque_window(left - MARGIN, top - MARGIN, width + 2 * MARGIN,
                                     height + 2 * MARGIN)
        wait_visibility(service, "hidden", 2)
        time.sleep(0.3)
        self.assertEqual(frames_between(service, 1.2), 0, "animation frames while covered")

        # Moved right: a strip of ours on the left shows, and the page is
        # visible at once and drawn afresh in the new colour.
        shown_before = reports_with(service, "visibility")[-1]["shown"]
        fresh = COLOURS[(shown_before + 1) % len(COLOURS)]
        over.configure(x=left + strip, y=top - MARGIN)
        session.display.sync()
        uncovered = time.monotonic()
        seen = []

        def strip_fresh():
            colour = session.pixel(window, strip // 2, height // 2)
            if not seen or seen[-1][1] != colour:
                seen.append((round(time.monotonic() - uncovered, 3), colour))
            return colour == fresh
        wait_until(strip_fresh, 2, interval=0.005, what=f"the strip in {fresh}")
        drawn = time.monotonic() - uncovered
        # The page tells its visibility with a request of its own, which a
        # busy machine may bring after the fresh frame is on the screen.
        wait_visibility(service, "visible", 2)
        self.assertGreater(frames_between(service, 0.6), 10, "animation frames once shown")
        # Keys still reach the page: it kept the keyboard focus.
        session.focus(window)
        session.key("k")
        service.wait_for_report("key", timeout=2)
        print(f"\nuncovered ({'managed' if managed else 'bare X'}): fresh frame after "
              f"{drawn * 1000:.0f} ms; colours seen in the strip: {seen}", file=sys.stderr)

        # Two windows together cover it, neither alone: hidden again; one
        # gone, visible again.
        second = session.opaque_window(left - MARGIN, top - MARGIN, strip + 2 * MARGIN,
                                       height + 2 * MARGIN)
        wait_visibility(service, "hidden", 2)
        second.unmap()
        session.display.sync()
        wait_visibility(service, "visible", 2)

        # A window beside ours, however close, hides nothing.
        over.configure(x=left + width + MARGIN, y=top - MARGIN)
        beside = session.opaque_window(left + width + (MARGIN if managed else 0), top, 200, height)
        time.sleep(0.5)
        self.assertEqual(visibility(service), "visible")
        beside.destroy()
        if managed:
            # Minimised, as before, and back.
            session.minimise(window)
            wait_visibility(service, "hidden", 2)
            session.activate(window)
            wait_visibility(service, "visible", 2)
        self.assertIsNone(program.poll())

    def test_covered_on_bare_x(self):
        with Session() as session:
            self.run_covering(session, managed=False, strip=1)

    @unittest.skipUnless(shutil.which("openbox") and shutil.which("xcompmgr"),
                         "needs openbox and xcompmgr (scripts/install-deps.sh)")
    def test_covered_under_a_compositing_window_manager(self):
        with Session() as session:
            session.start_window_manager(compositor=True)
            # A frame's border shows beside the strip: leave a wider one.
            self.run_covering(session, managed=True, strip=30)


if __name__ == "__main__":
    unittest.main()
