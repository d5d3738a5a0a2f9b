"""The web view's context menu, driven as a user does (right-click, then the
item's underlined letter): every item of a link, an image, a selection and a
field does what it says, and the windows it opens come and go without taking
the program with them."""
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import (FOCUS_REPORTER, ORIGIN, MockService, Session, reserve_origin,  # noqa: E402
                     wait_until)

# Another site on loopback, served for the download from it.
ELSEWHERE = reserve_origin("127.0.0.2")
PNG = bytes.fromhex(
    "89504e470d0a1a0a0000000d49484452000000080000000808020000004b6d29dc0000001249"
    "444154789c63f8cfc0801561171db4120028ff3fc16eecdf610000000049454e44ae426082")  # 8 x 8, red
REPORT_JS = """function report(value) {
  fetch("/report", {method: "POST", body: JSON.stringify(value)});
}"""

PAGE = f"""<!doctype html><html><head><title>menu</title><style>
a,img,p{{position:fixed;left:0;width:300px;height:50px;margin:0;display:block;background:#ddd}}
textarea{{position:fixed;left:400px;top:0;width:300px;height:100px}}
</style></head><body>
<a href="/facturas/7" style="top:0">factura</a>
<a href="{ELSEWHERE}/manual.pdf" style="top:60px">manual en otro sitio</a>
<img src="/logo.png" style="top:120px">
<p style="top:180px">Texto para copiar</p>
<textarea></textarea>
<button style="position:fixed;left:400px;top:300px"
  onclick="report({{field: document.querySelector('textarea').value}})">campo</button>
<script>{REPORT_JS}</script></body></html>""" + FOCUS_REPORTER

INVOICE_PAGE = f"""<!doctype html><title>factura</title><script>{REPORT_JS}
report({{invoice: location.pathname}});
</script><a href="/facturas/8" style="position:fixed;inset:0">otra</a>"""


def clipboard(session, target="UTF8_STRING"):
    return subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", target],
                          env=session.environment(), capture_output=True, timeout=10).stdout


class ContextMenuTest(unittest.TestCase):
    def start(self, session):
        session.service.page = PAGE
        session.service.routes["/logo.png"] = lambda r: (200, [("Content-Type", "image/png")], PNG)
        session.service.routes["/facturas/7"] = session.service.routes["/facturas/8"] = \
            lambda r: (200, [("Content-Type", "text/html; charset=utf-8")],
                       INVOICE_PAGE.encode())
        program = session.start_program()
        window = session.window_of(program)
        wait_until(lambda: session.service.requests_for("/logo.png"), 30, what="the page")
        time.sleep(1)
        return program, window

    def choose(self, session, program, window, x, y, key):
        """Right-click at (x, y), wait for the menu, press `key`."""
        before = session.windows_of(program)
        session.click(window, x, y, button=3)
        menu = wait_until(lambda: [w for w in session.windows_of(program) if w not in before],
                          10, what="the menu")[0]
        session.key(key)
        wait_until(lambda: menu not in session.windows_of(program), 10, what="the menu to close")

    def downloaded(self, session, body):
        folder = os.path.join(session.home, "Downloads")

        def find():
            for name in os.listdir(folder) if os.path.isdir(folder) else []:
                with open(os.path.join(folder, name), "rb") as f:
                    if f.read() == body:
                        return name
            return None
        return wait_until(find, 20, what="the downloaded file")

    def test_links_images_selection_and_field(self):
        with Session(with_handlers=True) as session:
            elsewhere = MockService(ELSEWHERE)
            try:
                elsewhere.routes["/manual.pdf"] = lambda r: (
                    200, [("Content-Type", "application/pdf")], b"%PDF-1.4 manual")
                service = session.service
                program, window = self.start(session)

                # A link of the service.
                self.choose(session, program, window, 150, 25, "e")
                self.assertEqual(clipboard(session), f"{ORIGIN}/facturas/7".encode())
                self.choose(session, program, window, 150, 25, "d")
                self.downloaded(session, INVOICE_PAGE.encode())
                self.choose(session, program, window, 150, 25, "v")
                self.assertEqual(service.wait_for_report("invoice"), {"invoice": "/facturas/7"})
                second = wait_until(lambda: [w for w in session.windows_of(program)
                                             if w != window], 10, what="the second window")
                self.assertEqual(len(second), 1)
                # It lies over this one: out of the way of the clicks below.
                session.close(second[0])
                wait_until(lambda: session.windows_of(program) == [window], 10,
                           what="the second window to close")

                # A link to another site: the browser gets it, never our window.
                self.choose(session, program, window, 150, 85, "n")
                wait_until(lambda: session.opened(), 10, what="the desktop's handler")
                self.assertEqual(session.opened(), [f"{ELSEWHERE}/manual.pdf"])
                self.choose(session, program, window, 150, 85, "e")
                self.assertEqual(clipboard(session), f"{ELSEWHERE}/manual.pdf".encode())
                self.choose(session, program, window, 150, 85, "d")
                self.assertEqual(self.downloaded(session, b"%PDF-1.4 manual"), "manual.pdf")
                self.assertEqual(session.windows_of(program), [window])

                # An image.
                self.choose(session, program, window, 50, 145, "i")
                self.assertIn(b"image/png", clipboard(session, "TARGETS").split())
                self.assertEqual(clipboard(session, "image/png")[:8], PNG[:8])
                self.choose(session, program, window, 50, 145, "r")
                self.assertEqual(clipboard(session), f"{ORIGIN}/logo.png".encode())
                self.choose(session, program, window, 50, 145, "g")
                self.assertEqual(self.downloaded(session, PNG), "logo.png")

                # A selection: a double click picks the word.
                session.click(window, 20, 190)
                session.click(window, 20, 190)
                self.choose(session, program, window, 20, 190, "c")
                self.assertEqual(clipboard(session), b"Texto")

                # A field: select all, cut, paste back.
                session.click_field(window, 550, 50)
                session.type_text("puerta corredera")
                self.choose(session, program, window, 550, 50, "s")
                self.choose(session, program, window, 550, 50, "t")
                self.assertEqual(clipboard(session), b"puerta corredera")
                self.assertEqual(self.field(session, window), "")
                self.choose(session, program, window, 550, 50, "p")
                self.assertEqual(self.field(session, window), "puerta corredera")

                # The page itself, nothing selected: printing asks with GTK's dialog.
                before = session.windows_of(program)
                self.choose(session, program, window, 150, 500, "p")
                dialog = wait_until(lambda: [w for w in session.windows_of(program)
                                             if w not in before], 20, what="the print dialog")[0]
                session.close(dialog)
                wait_until(lambda: dialog not in session.windows_of(program), 10,
                           what="the print dialog to close")

                # Opening the service link in this window.
                service.reports.clear()
                self.choose(session, program, window, 150, 25, "a")
                self.assertEqual(service.wait_for_report("invoice"), {"invoice": "/facturas/7"})
                self.assertEqual(session.windows_of(program), [window])
                self.assertEqual(program.poll(), None)
                session.close(window)
                self.assertEqual(program.wait(30), 0)
            finally:
                elsewhere.stop()

    def test_windows_the_menu_opens_close_in_any_order(self):
        with Session() as session:
            program, window = self.start(session)

            def open_from(parent, count):
                self.choose(session, program, parent, 150, 25, "v")
                return wait_until(lambda: len(session.windows_of(program)) == count and
                                  [w for w in session.windows_of(program) if w not in known],
                                  20, what=f"window {count}")[0]

            def close(target, remaining):
                session.close(target)
                wait_until(lambda: len(session.windows_of(program)) == remaining, 10,
                           what="the window to close")
                time.sleep(0.5)
                self.assertEqual(program.poll(), None)

            known = [window]
            first = open_from(window, 2)
            known.append(first)
            second = open_from(window, 3)
            known.append(second)
            time.sleep(1)  # the invoice page is in the first window
            # From a window the menu opened: a window of the same kind.
            third = open_from(first, 4)
            known.append(third)

            close(first, 3)   # opened before the others, and opener of the third
            close(second, 2)
            close(third, 1)
            fourth = open_from(window, 2)
            known.append(fourth)
            session.close(window)
            self.assertEqual(program.wait(30), 0)

    def field(self, session, window):
        count = len(session.service.reports)
        session.click(window, 430, 310)
        return wait_until(lambda: next((r for r in session.service.reports[count:]
                                        if r.get("field") is not None), None),
                          10, what="the field")["field"]


if __name__ == "__main__":
    unittest.main()
