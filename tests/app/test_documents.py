"""Documents beside the page: a PDF the service's page links to opens in a
window of its own, titled with its file name, and the page stays as it was.
There Ctrl+P prints the document, Ctrl+S saves a copy and Escape closes the
window. An attachment stays a download."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import Session, wait_until  # noqa: E402
from small_pdf import small_pdf  # noqa: E402
from test_print import (choose_print_to_file_and_print, documents_folder,  # noqa: E402
                        pdf_text)

QUOTE = small_pdf(["Presupuesto 4242"])

PAGE = """<!doctype html><title>Aplicación</title><body style="margin:0">
<style>a, button, input { position: fixed; left: 0; width: 300px; height: 40px; display: block }
</style>
<input id="nota" style="top:0">
<a href="/docs/presupuesto%2042.pdf" style="top:60px">presupuesto</a>
<a href="/adjunto" style="top:120px">adjunto</a>
<button style="top:240px" onclick="report({state: document.getElementById('nota').value})">
  estado</button>
<script>
function report(value) {
  fetch("/report", {method: "POST", body: JSON.stringify(value)});
}
addEventListener("load", () => report({loaded: true}));
</script></body>"""


class DocumentsTest(unittest.TestCase):
    def test_documents_open_beside_the_page(self):
        with Session() as session:
            documents = documents_folder(session)
            downloads = os.path.join(session.home, "Downloads")
            session.service.page = PAGE
            pdf = [("Content-Type", "application/pdf")]
            session.service.routes["/docs/presupuesto 42.pdf"] = lambda r: (200, pdf, QUOTE)
            session.service.routes["/docs/presupuesto%2042.pdf"] = lambda r: (200, pdf, QUOTE)
            session.service.routes["/adjunto"] = lambda r: (
                200, pdf + [("Content-Disposition", 'attachment; filename="adjunto.pdf"')], QUOTE)
            program = session.start_program()
            window = session.window_of(program)
            session.service.wait_for_report("loaded")
            session.click(window, 150, 20)
            session.type_text("borrador 1")

            # The link opens the document beside; the page keeps what was typed.
            session.click(window, 150, 80)
            document = session.new_window(program, [window], what="the document's window")
            wait_until(lambda: session.title(document) == "presupuesto 42.pdf", 10,
                       what="the document's title")
            session.click(window, 150, 260)
            self.assertEqual(session.service.wait_for_report("state"), {"state": "borrador 1"})
            self.assertEqual(len(session.service.requests_for("/")), 1)

            # Ctrl+P prints the document itself.
            time.sleep(1)  # the viewer draws it
            session.focus(document)
            session.key("ctrl+p")
            dialog = session.new_window(program, [window, document], what="the print dialog")
            time.sleep(2)  # the printer list fills in
            choose_print_to_file_and_print(session, dialog)
            printed = wait_until(lambda: [os.path.join(documents, n) for n in os.listdir(documents)
                                          if pdf_text(os.path.join(documents, n)).strip()],
                                 20, what="the printed document")
            self.assertIn("Presupuesto4242", "".join(pdf_text(printed[0]).split()))

            # Ctrl+S saves a copy among the downloads; Escape closes the window.
            session.focus(document)
            session.key("ctrl+s")

            def saved(content):
                if not os.path.isdir(downloads):
                    return None
                for name in os.listdir(downloads):
                    with open(os.path.join(downloads, name), "rb") as f:
                        if f.read() == content:
                            return name
                return None
            self.assertEqual(wait_until(lambda: saved(QUOTE), 20, what="the saved copy"),
                             "presupuesto 42.pdf")
            session.focus(document)
            session.key("Escape")
            wait_until(lambda: [w.id for w in session.windows_of(program)] == [window.id], 10,
                       what="the document's window to close")

            # An attachment stays a download: no window opens.
            os.remove(os.path.join(downloads, "presupuesto 42.pdf"))
            session.click(window, 150, 140)
            self.assertEqual(wait_until(lambda: saved(QUOTE), 20, what="the attachment"),
                             "adjunto.pdf")
            self.assertEqual([w.id for w in session.windows_of(program)], [window.id])

            session.click(window, 150, 260)
            wait_until(lambda: len([r for r in session.service.reports if "state" in r]) == 2, 10,
                       what="the page's state")
            self.assertEqual(len(session.service.requests_for("/")), 1)
            session.close(window)
            self.assertEqual(program.wait(30), 0)


if __name__ == "__main__":
    unittest.main()
