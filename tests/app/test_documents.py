"""Documents beside the page: a PDF the service's page links to opens in a
window of its own, titled with its file name, and the page stays as it was.
There Ctrl+P prints the document, Ctrl+S saves a copy and Escape closes the
window. An attachment stays a download."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import FOCUS_REPORTER, Session, wait_until  # noqa: E402
from small_pdf import small_pdf  # noqa: E402
from test_print import (choose_print_to_file_and_print, documents_folder,  # noqa: E402
                        pdf_text)

QUOTE = small_pdf(["Presupuesto 4242"])
BILL = small_pdf(["Factura 77"], title="Factura 77")

def with_note_and_state(links):
    """A page with a field to type a note in, `links` to documents, and a
    button at 240 px that reports the note."""
    return """<!doctype html><title>Aplicación</title><body style="margin:0">
<style>a, button, input { position: fixed; left: 0; width: 300px; height: 40px; display: block }
</style>
<input id="nota" style="top:0">
""" + links + """
<button style="top:240px" onclick="report({state: document.getElementById('nota').value})">
  estado</button>
<script>
function report(value) {
  fetch("/report", {method: "POST", body: JSON.stringify(value)});
}
addEventListener("load", () => report({loaded: true}));
</script></body>""" + FOCUS_REPORTER


PAGE = with_note_and_state("""<a href="/docs/presupuesto%2042.pdf" style="top:60px">presupuesto</a>
<a href="/adjunto" style="top:120px">adjunto</a>
""")


# A page that makes its PDF itself and opens it: one already at hand at the
# press, one fetched first, one in a window opened blank beforehand, and one
# opened long after the press, and one on load, which no one asked for.
MADE = """<!doctype html><title>Aplicación</title><body style="margin:0">
<style>button { position: fixed; left: 0; width: 300px; height: 40px; display: block }</style>
<button style="top:0" onclick="report({ready: String(window.open(readyAddress) !== null)})">
  lista</button>
<button style="top:60px" onclick="fetched()">tras pedirla</button>
<button style="top:120px" onclick="blankFirst()">vacía primero</button>
<button style="top:180px" onclick="late()">tarde</button>
<script>
function report(value) {
  fetch("/report", {method: "POST", body: JSON.stringify(value)});
}
async function made() {
  const answer = await fetch("/factura?lenta");
  return URL.createObjectURL(await answer.blob());
}
async function fetched() {
  const address = await made();
  report({fetched: String(window.open(address) !== null)});
}
async function blankFirst() {
  const blank = window.open("", "_blank");
  const address = await made();
  blank.location = address;
  report({blank_first: String(blank !== null)});
}
function late() {
  setTimeout(() => report({late: String(window.open(readyAddress) !== null)}), 3000);
}
let readyAddress = "";
addEventListener("load", async () => {
  readyAddress = await made();
  report({unasked: String(window.open(readyAddress) !== null)});
});
</script></body>"""


def saved_copy(downloads, content):
    """The name of the file among the downloads that holds `content`."""
    if not os.path.isdir(downloads):
        return None
    for name in os.listdir(downloads):
        with open(os.path.join(downloads, name), "rb") as f:
            if f.read() == content:
                return name
    return None


# A bill a form makes, in a new window and in the main one, and a PDF linked
# to: the server makes each one afresh, with a token of its own.
ANSWERS = with_note_and_state("""<form method="post" action="/factura" target="_blank">
  <input type="hidden" name="pedido" value="7"><button style="top:60px">en otra ventana</button>
</form>
<form method="post" action="/factura">
  <input type="hidden" name="pedido" value="8"><button style="top:120px">aquí</button>
</form>
<a href="/docs/hoja.pdf" style="top:180px">hoja</a>
""")


class DocumentsTest(unittest.TestCase):
    def test_a_document_is_the_answer_the_engine_received(self):
        with Session() as session:
            downloads = os.path.join(session.home, "Downloads")
            session.service.page = ANSWERS
            served = []

            def fresh_pdf(request):
                if request["method"] != "POST" and request["path"].startswith("/factura"):
                    return 405, [("Content-Type", "text/plain")], b"method not allowed"
                served.append(small_pdf([f"Factura {len(served) + 1} token {os.urandom(6).hex()}"]))
                return 200, [("Content-Type", "application/pdf")], served[-1]
            session.service.routes["/factura"] = fresh_pdf
            session.service.routes["/docs/hoja.pdf"] = fresh_pdf
            program = session.start_program()
            window = session.window_of(program)
            session.service.wait_for_report("loaded")
            session.click_field(window, 150, 20)
            session.type_text("borrador 2")

            def saved(content):
                return saved_copy(downloads, content)

            def methods(path):
                return [r["method"] for r in session.service.requests_for(path)]

            for y, path, title in ((80, "/factura", "factura"), (140, "/factura", "factura"),
                                   (200, "/docs/hoja.pdf", "hoja.pdf")):
                asked = len(served)
                session.click(window, 150, y)
                document = session.new_window(program, [window], what=f"the window of {y}")
                wait_until(lambda: session.title(document) == title, 10, what="its title")
                self.assertEqual(len(served), asked + 1)
                time.sleep(1)  # the viewer draws it
                # Ctrl+S keeps the bytes shown, asking nothing again.
                session.focus(document)
                session.key("ctrl+s")
                name = wait_until(lambda: saved(served[-1]), 20, what="the copy shown")
                self.assertTrue(name.startswith(title.removesuffix(".pdf")), name)
                self.assertEqual(len(served), asked + 1)
                session.focus(document)
                session.key("Escape")
                wait_until(lambda: [w.id for w in session.windows_of(program)] == [window.id],
                           10, what="the document's window to close")

            self.assertEqual(methods("/factura"), ["POST", "POST"])
            self.assertEqual(methods("/docs/hoja.pdf"), ["GET"])
            # Every copy is whole and the folder holds nothing half-written.
            self.assertEqual(sorted(os.listdir(downloads)),
                             sorted(saved(content) for content in served))
            # The page kept what was typed, and was never left.
            session.click(window, 150, 260)
            self.assertEqual(session.service.wait_for_report("state"), {"state": "borrador 2"})
            self.assertEqual(len(session.service.requests_for("/")), 1)
            session.close(window)
            self.assertEqual(program.wait(30), 0)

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
            session.click_field(window, 150, 20)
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
                return saved_copy(downloads, content)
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

    def test_documents_the_page_makes_open_as_documents(self):
        with Session() as session:
            session.service.page = MADE

            def slow_bill(request):
                time.sleep(0.5)  # longer than the engine keeps a press across a fetch
                return 200, [("Content-Type", "application/pdf")], BILL
            session.service.routes["/factura"] = slow_bill
            program = session.start_program()
            window = session.window_of(program)
            # Opened on load, without a press: refused.
            self.assertEqual(session.service.wait_for_report("unasked"), {"unasked": "false"})
            time.sleep(2.5)  # the load's own press-free time passes
            self.assertEqual([w.id for w in session.windows_of(program)], [window.id])

            for y, key in ((20, "ready"), (80, "fetched"), (140, "blank_first")):
                session.click(window, 150, y)
                document = session.new_window(program, [window], what=f"the {key} document")
                self.assertEqual(session.service.wait_for_report(key), {key: "true"})
                wait_until(lambda: session.title(document) == "Factura 77", 10,
                           what=f"the {key} document's title")
                time.sleep(1)
                if key == "fetched":
                    # Ctrl+S keeps it under its title, the file having no name.
                    session.focus(document)
                    session.key("ctrl+s")
                    saved = os.path.join(session.home, "Downloads", "Factura 77.pdf")
                    wait_until(lambda: os.path.exists(saved), 20, what="the saved copy")
                    with open(saved, "rb") as f:
                        self.assertEqual(f.read(), BILL)
                # A document's window: Escape closes it.
                session.focus(document)
                session.key("Escape")
                wait_until(lambda: [w.id for w in session.windows_of(program)] == [window.id],
                           10, what=f"the {key} document's window to close")
                time.sleep(2.5)  # the press is spent and old

            # Opened 3 s after the press: refused.
            session.click(window, 150, 200)
            self.assertEqual(session.service.wait_for_report("late", timeout=10),
                             {"late": "false"})
            self.assertEqual([w.id for w in session.windows_of(program)], [window.id])
            session.close(window)
            self.assertEqual(program.wait(30), 0)


if __name__ == "__main__":
    unittest.main()
