"""Closing the window asks the page first; a page that hangs cannot keep it open."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import Session, wait_until  # noqa: E402

OBJECTING = """<!doctype html><title>sin guardar</title><body>
<textarea style="position:fixed;top:0;left:0;width:400px;height:100px"></textarea>
<button style="position:fixed;top:0;left:500px;width:200px;height:100px"
  onclick="fetch('/report', {method: 'POST', body: JSON.stringify({
    text: document.querySelector('textarea').value})})">estado</button>
<script>
addEventListener("beforeunload", (event) => { event.preventDefault(); event.returnValue = "x"; });
addEventListener("pagehide", () => navigator.sendBeacon("/report", JSON.stringify({left: 1})));
</script></body>"""

HANGING = """<!doctype html><title>colgada</title><body>
<textarea style="position:fixed;top:0;left:0;width:400px;height:100px"></textarea>
<script>addEventListener("beforeunload", () => { for (;;) {} });</script></body>"""

# The engine draws its "leave this page?" question in the middle of the view,
# with "stay" on the left and "leave" on the right, and dims the page around it.
STAY = (680 - 90, 430 + 57)
LEAVE = (680 + 90, 430 + 57)
OUTSIDE_THE_QUESTION = (200, 600)
WHITE = (255, 255, 255)


class ClosingTest(unittest.TestCase):
    def start_with_typed_text(self, session, page):
        session.service.page = page
        program = session.start_program()
        window = session.window_of(program)
        wait_until(lambda: session.service.requests_for("/"), 30, what="the page")
        time.sleep(1)
        session.click(window, 100, 50)
        session.type_text("Ventana abatible")
        return program, window

    def wait_for_question(self, session, window):
        wait_until(lambda: session.pixel(window, *OUTSIDE_THE_QUESTION) != WHITE, 10,
                   what="the leave-this-page question")
        time.sleep(0.3)

    def test_an_objecting_page_keeps_the_window_until_the_user_leaves(self):
        with Session() as session:
            program, window = self.start_with_typed_text(session, OBJECTING)
            self.assertEqual(session.pixel(window, *OUTSIDE_THE_QUESTION), WHITE)
            session.close(window)
            self.wait_for_question(session, window)
            session.click(window, *STAY)
            # Well past the bound on a page that does not answer.
            time.sleep(5)
            self.assertIsNone(program.poll())
            session.click(window, 600, 50)
            self.assertEqual(session.service.wait_for_report("text")["text"], "Ventana abatible")
            self.assertEqual([r for r in session.service.reports if "left" in r], [])

            session.close(window)
            self.wait_for_question(session, window)
            session.click(window, *LEAVE)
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
