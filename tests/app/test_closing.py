"""Closing the window asks the page first; a page that hangs cannot keep it open."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import FOCUS_REPORTER, Session, wait_until  # noqa: E402

OBJECTING = """<!doctype html><title>sin guardar</title><body>
<textarea style="position:fixed;top:0;left:0;width:400px;height:100px"></textarea>
<button style="position:fixed;top:0;left:500px;width:200px;height:100px"
  onclick="fetch('/report', {method: 'POST', body: JSON.stringify({
    text: document.querySelector('textarea').value})})">estado</button>
<script>
addEventListener("beforeunload", (event) => { event.preventDefault(); event.returnValue = "x"; });
addEventListener("load", () => navigator.sendBeacon("/report", JSON.stringify({loaded: 1})));
addEventListener("pagehide", () => navigator.sendBeacon("/report", JSON.stringify({left: 1})));
</script></body>""" + FOCUS_REPORTER

HANGING = """<!doctype html><title>colgada</title><body>
<textarea style="position:fixed;top:0;left:0;width:400px;height:100px"></textarea>
<script>addEventListener("beforeunload", () => { for (;;) {} });
addEventListener("load", () => navigator.sendBeacon("/report", JSON.stringify({loaded: 1})));
</script></body>""" + FOCUS_REPORTER


class ClosingTest(unittest.TestCase):
    def start_with_typed_text(self, session, page):
        session.service.page = page
        program = session.start_program()
        window = session.window_of(program)
        # The engine asks before leaving only a page the user has touched:
        # the click must land on the loaded page.
        session.service.wait_for_report("loaded")
        session.click_field(window, 100, 50)
        session.type_text("Ventana abatible")
        return program, window

    def test_an_objecting_page_keeps_the_window_until_the_user_leaves(self):
        with Session() as session:
            program, window = self.start_with_typed_text(session, OBJECTING)
            # "Stay" is the default answer and the one Escape gives.
            for stay in ("Escape", "Return"):
                session.close(window)
                session.answer(program, [window], stay, what="the leave-this-page question")
            # Well past the bound on a page that does not answer.
            time.sleep(5)
            self.assertIsNone(program.poll())
            self.assertEqual(session.windows_of(program), [window])
            session.click(window, 600, 50)
            self.assertEqual(session.service.wait_for_report("text")["text"], "Ventana abatible")
            self.assertEqual([r for r in session.service.reports if "left" in r], [])

            session.close(window)
            session.answer(program, [window], "alt+s", what="the leave-this-page question")
            self.assertEqual(program.wait(10), 0)

    def test_a_hanging_page_cannot_keep_the_window_open(self):
        with Session() as session:
            program, window = self.start_with_typed_text(session, HANGING)
            started = time.monotonic()
            session.close(window)
            self.assertEqual(program.wait(15), 0)
            self.assertLess(time.monotonic() - started, 10)


if __name__ == "__main__":
    unittest.main()
