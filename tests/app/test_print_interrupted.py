"""A print dialog that something else overtakes: a second print asked while
it is open, the page's web process ending, its window closing. No crash, no
dialog left behind, no other window lost."""
import os
import signal
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import Session, descendants, process_table, wait_until  # noqa: E402

PAGE = """<!doctype html><title>Aplicación</title><body>
<button style="position:fixed;top:0;left:0;width:300px;height:60px"
        onclick="print()">imprimir</button>
<button style="position:fixed;top:100px;left:0;width:300px;height:60px"
        onclick="window.open('/hoja', '', 'width=500,height=400')">hoja</button>
<script>
function report(value) {
  fetch("/report", {method: "POST", body: JSON.stringify(value)});
}
// Once: a print the page asks for by itself while Ctrl+P's dialog is open.
if (!localStorage.getItem("asked")) {
  localStorage.setItem("asked", "1");
  setTimeout(() => { print(); report({second: true}); }, 3000);
}
addEventListener("load", () => report({loaded: Date.now()}));
</script></body>"""

# Closes itself when the service answers.
SHEET = """<!doctype html><title>Hoja</title><body><p>Hoja</p>
<script>
fetch("/report", {method: "POST", body: JSON.stringify({sheet: true})});
fetch("/cierra").then(() => window.close());
</script></body>"""


def web_processes(program):
    table = process_table()
    return [pid for pid in descendants(program.pid, table)
            if table[pid][0].startswith("WebKitWebProces")]


class InterruptedPrintTest(unittest.TestCase):
    def test_second_print_process_end_and_window_close(self):
        with Session() as session:
            session.service.page = PAGE
            session.service.routes["/hoja"] = lambda r: (
                200, [("Content-Type", "text/html; charset=utf-8")], SHEET.encode())
            close_sheet = threading.Event()
            session.service.routes["/cierra"] = lambda r: (
                close_sheet.wait(30), (200, [("Content-Type", "text/plain")], b""))[1]
            program = session.start_program()
            window = session.window_of(program)
            session.service.wait_for_report("loaded")

            def only(windows, what):
                wait_until(lambda: {w.id for w in session.windows_of(program)} ==
                           {w.id for w in windows}, 20, what=what)

            # A second print while Ctrl+P's dialog is open is dropped: one
            # dialog, and the page's print() returns.
            session.focus(window)
            session.key("ctrl+p")
            dialog = session.new_window(program, [window], what="the print dialog")
            session.service.wait_for_report("second", timeout=10)
            time.sleep(0.5)
            self.assertEqual({w.id for w in session.windows_of(program)},
                             {window.id, dialog.id})
            session.focus(dialog)
            session.key("Escape")
            only([window], "the print dialog to close")

            # The web process ends while the page waits in print(): the
            # dialog goes, the window stays and its page comes back.
            loads = len([r for r in session.service.reports if "loaded" in r])
            session.click(window, 150, 30)
            session.new_window(program, [window], what="the page's print dialog")
            for pid in web_processes(program):
                os.kill(pid, signal.SIGKILL)
            only([window], "the dialog to go with the web process")
            wait_until(lambda: len([r for r in session.service.reports if "loaded" in r]) > loads,
                       30, what="the page to load again")

            # A window closes by itself while its print dialog is open (GTK
            # keeps the user's close button from it while the dialog is
            # modal): the dialog goes with it, the window that opened it stays.
            time.sleep(0.5)
            session.click(window, 150, 130)
            sheet = session.new_window(program, [window], what="the sheet's window")
            session.service.wait_for_report("sheet")
            session.focus(sheet)
            session.key("ctrl+p")
            session.new_window(program, [window, sheet], what="the sheet's print dialog")
            close_sheet.set()
            only([window], "the sheet's window and its dialog to close")
            self.assertEqual(program.poll(), None)

            session.close(window)
            self.assertEqual(program.wait(30), 0)


if __name__ == "__main__":
    unittest.main()
