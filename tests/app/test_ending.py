"""The end of a run: the signals a session or a terminal sends end the program
as a user leaving would, and Ctrl+W / Ctrl+Q close as the close button does."""
import os
import signal
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import FOCUS_REPORTER, Session, wait_until  # noqa: E402

# A page with a draft, a question before leaving, a pop-up it can open, and a
# slow file to download; it reports what it sees as it goes.
MAIN = """<!doctype html><title>principal</title><style>
a,button{position:fixed;left:0;width:300px;height:50px;display:block;background:#ddd;border:0}
textarea{position:fixed;top:200px;left:0;width:300px;height:50px}
</style><body>
<button style="top:0" onclick="window.open('/emergente', '', 'width=400,height=300')">abre</button>
<a href="/lento.bin" download style="top:60px">lento</a>
<textarea></textarea>
<script>
const run = "?";
function report(what) {
  navigator.sendBeacon("/report", JSON.stringify(Object.assign({run, page: "main"}, what)));
}
addEventListener("beforeunload", (event) => { event.preventDefault(); event.returnValue = "x"; });
addEventListener("visibilitychange", () => report({visibility: document.visibilityState}));
addEventListener("pagehide", () => report({left: 1}));
addEventListener("load", () => {
  report({loaded: 1, kept: localStorage.getItem("borrador")});
  localStorage.setItem("borrador", run);
});
</script></body>"""

POPUP = """<!doctype html><title>emergente</title><body><script>
addEventListener("pagehide",
  () => navigator.sendBeacon("/report", JSON.stringify({page: "popup", left: 1})));
addEventListener("load",
  () => navigator.sendBeacon("/report", JSON.stringify({page: "popup", loaded: 1})));
</script></body>"""

# A page that never gives its thread back once it is told to go.
HANGING = """<!doctype html><title>colgada</title><body><script>
addEventListener("visibilitychange", () => { for (;;) {} });
addEventListener("pagehide", () => { for (;;) {} });
addEventListener("load", () => navigator.sendBeacon("/report", JSON.stringify({loaded: 1})));
</script></body>"""

SLOW_SIZE = 200000


def html(body):
    return lambda request: (200, [("Content-Type", "text/html; charset=utf-8")], body.encode())


def reports_of(session, **match):
    with session.service.lock:
        return [r for r in session.service.reports
                if isinstance(r, dict) and all(r.get(k) == v for k, v in match.items())]


def wait_report(session, what, **match):
    return wait_until(lambda: reports_of(session, **match), 30, what=what)[0]


class SignalEndingTest(unittest.TestCase):
    def test_each_signal_lets_every_page_leave_and_exits_cleanly(self):
        released = threading.Event()

        def slow(request):
            def body():
                yield b"a" * 4096
                released.wait(60)
                yield b"b" * (SLOW_SIZE - 4096)
            return 200, [("Content-Type", "application/octet-stream"),
                         ("Content-Disposition", 'attachment; filename="lento.bin"'),
                         ("Content-Length", str(SLOW_SIZE))], body()

        with Session() as session:
            session.callback(released.set)  # no server thread outlives the test
            session.service.routes["/emergente"] = html(POPUP)
            session.service.routes["/lento.bin"] = slow
            downloads = os.path.join(session.home, "Downloads")
            kept = None
            for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
                run = signal.Signals(number).name
                session.service.page = MAIN.replace('const run = "?"', f'const run = "{run}"')
                with session.service.lock:
                    session.service.reports.clear()
                program = session.start_program()
                window = session.window_of(program)
                loaded = wait_report(session, f"{run}: the page", run=run, loaded=1)
                # What the page kept in the run before survives that run's end.
                self.assertEqual(loaded["kept"], kept, loaded)
                kept = run
                time.sleep(0.5)
                # The user touches the page (so that it would ask before
                # leaving), starts a slow download and opens a pop-up.
                session.click(window, 150, 225)
                session.type_text("borrador")
                session.click(window, 150, 85)
                wait_until(lambda: os.path.isdir(downloads) and os.listdir(downloads), 20,
                           what=f"{run}: the partial download")
                session.click(window, 150, 25)
                session.new_window(program, [window], what="the pop-up")
                wait_report(session, f"{run}: the pop-up", page="popup", loaded=1)

                started = time.monotonic()
                program.send_signal(number)
                self.assertEqual(program.wait(10), 0, run)
                self.assertLess(time.monotonic() - started, 3, run)
                self.assertEqual(os.listdir(downloads), [], run)
                self.assertTrue(reports_of(session, run=run, visibility="hidden"), run)
                self.assertTrue(reports_of(session, run=run, left=1), run)
                self.assertTrue(reports_of(session, page="popup", left=1), run)

    def test_a_hanging_page_cannot_hold_the_end_and_a_second_signal_ends_at_once(self):
        with Session() as session:
            session.service.page = HANGING
            for twice in (False, True):
                with session.service.lock:
                    session.service.reports.clear()
                program = session.start_program()
                session.window_of(program)
                session.service.wait_for_report("loaded")
                started = time.monotonic()
                program.send_signal(signal.SIGTERM)
                if twice:
                    time.sleep(0.3)
                    program.send_signal(signal.SIGTERM)
                    self.assertEqual(program.wait(10), -signal.SIGTERM)
                    self.assertLess(time.monotonic() - started, 1.5)
                else:
                    self.assertEqual(program.wait(10), 0)
                    self.assertLess(time.monotonic() - started, 3)


# A draft the page sends when it is hidden and when it is left, as pages that
# keep the user's typing do.
DRAFT = """<!doctype html><title>borrador</title><style>
textarea{position:fixed;top:0;left:0;width:300px;height:50px}</style><body><textarea></textarea>
<script>
const send = (when) => navigator.sendBeacon("/report", JSON.stringify(
  {when, draft: document.querySelector("textarea").value}));
addEventListener("beforeunload", (event) => { event.preventDefault(); event.returnValue = "x"; });
addEventListener("visibilitychange", () => send(document.visibilityState));
addEventListener("pagehide", () => send("pagehide"));
addEventListener("load", () => navigator.sendBeacon("/report", JSON.stringify({loaded: 1})));
</script></body>""" + FOCUS_REPORTER


class GoodbyeTest(unittest.TestCase):
    def test_every_way_of_closing_the_main_window_lets_the_page_send_its_draft(self):
        with Session() as session:
            session.service.page = DRAFT
            for way in ("button", "ctrl+q", "ctrl+w"):
                with session.service.lock:
                    session.service.reports.clear()
                program = session.start_program()
                window = session.window_of(program)
                session.service.wait_for_report("loaded")
                session.click_field(window, 150, 25)
                session.type_text(f"presupuesto {way.replace('+', ' ')}")
                if way == "button":
                    session.close(window)
                else:
                    session.key(way)
                # The page asks first; the user leaves.
                session.answer(program, [window], "alt+s", what=f"{way}: the question")
                self.assertEqual(program.wait(10), 0, way)
                typed = f"presupuesto {way.replace('+', ' ')}"
                sent = reports_of(session, draft=typed)
                # Hidden (the engine may say so again as the page goes), then left.
                self.assertEqual(sorted({r["when"] for r in sent}), ["hidden", "pagehide"], way)


class CloseKeysTest(unittest.TestCase):
    def test_ctrl_w_closes_its_window_and_ctrl_q_the_application(self):
        with Session() as session:
            session.service.routes["/emergente"] = html(POPUP)
            session.service.page = MAIN
            program = session.start_program()
            window = session.window_of(program)
            session.service.wait_for_report("loaded")
            time.sleep(0.5)

            # Ctrl+W in a pop-up closes the pop-up only.
            session.click(window, 150, 25)
            popup = session.new_window(program, [window], what="the pop-up")
            wait_report(session, "the pop-up", page="popup", loaded=1)
            session.focus(popup)
            session.key("ctrl+w")
            wait_until(lambda: [w.id for w in session.windows_of(program)] == [window.id], 10,
                       what="the pop-up to close")
            self.assertTrue(reports_of(session, page="popup", left=1))

            # In the main window, as its close button: the page asks first.
            session.click(window, 150, 225)
            session.type_text("borrador")
            session.key("ctrl+w")
            session.answer(program, [window], "Escape", what="the leave-this-page question")
            time.sleep(0.5)
            self.assertIsNone(program.poll())

            # Ctrl+Q from a pop-up closes the pop-up and the main window, whose
            # page asks again.
            session.click(window, 150, 25)
            popup = session.new_window(program, [window], what="the second pop-up")
            session.focus(popup)
            time.sleep(0.3)
            session.key("ctrl+q")
            wait_until(lambda: popup.id not in {w.id for w in session.windows_of(program)}, 10,
                       what="the pop-up to close on Ctrl+Q")
            session.answer(program, [window], "alt+s", what="the leave-this-page question")
            self.assertEqual(program.wait(10), 0)


if __name__ == "__main__":
    unittest.main()
