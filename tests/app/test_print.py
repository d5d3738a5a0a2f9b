"""Printing in the real web view through GTK's print dialog and its "Print to
File" printer: Ctrl+P prints the page; window.print() waits for the dialog,
so what the page adds for paper is on it. The file is proposed in the
documents folder under the page's title, and the printer, paper and
orientation chosen are kept for the next print. A landscape page is printed
across the sheet."""
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import Session, stderr_of as harness_stderr, wait_until  # noqa: E402
from small_pdf import small_pdf  # noqa: E402

PAGE = """<!doctype html><title>Presupuesto 42/2024</title><body>
<p>Contenido del presupuesto</p>
<button style="position:fixed;top:100px;left:0;width:300px;height:60px"
        onclick="imprimir()">imprimir</button>
<script>
function report(value) {
  fetch("/report", {method: "POST", body: JSON.stringify(value)});
}
function imprimir() {
  const paper = document.createElement("p");
  paper.textContent = "Solo en papel 314159";
  document.body.append(paper);
  // Under way as print() is called: the engine puts a print off while the
  // page loads anything.
  report({asked: true});
  window.print();
  paper.remove();
  report({printed: true});
}
addEventListener("load", () => report({loaded: true}));
</script></body>"""


def pdf_text(path):
    return subprocess.run(["pdftotext", path, "-"], capture_output=True, text=True,
                          check=True).stdout


def pdf_page_count(path):
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True).stdout
    pages = [line.split()[1] for line in info.splitlines() if line.startswith("Pages:")]
    return int(pages[0]) if pages else 0


def pdf_page_size(path):
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True).stdout
    line = next(line for line in info.splitlines() if line.startswith("Page size:"))
    width, _, height = line.split()[2:5]
    return float(width), float(height)


# A bill printed the way many applications print one: through a frame.
FRAMED = """<!doctype html><title>Aplicación</title><body>
<p>Pantalla de la aplicación</p>
<iframe id="bill" style="width:200px;height:50px"
        srcdoc="<title>Factura</title><p>Factura del marco 1618</p>"></iframe>
<button style="position:fixed;top:100px;left:0;width:300px;height:60px"
        onclick="imprimir()">imprimir</button>
<script>
function report(value) {
  fetch("/report", {method: "POST", body: JSON.stringify(value)});
}
function imprimir() {
  const bill = document.getElementById("bill").contentWindow;
  const paper = bill.document.createElement("p");
  paper.textContent = "Solo en papel 271";
  bill.document.body.append(paper);
  bill.print();
  paper.remove();
  report({printed: true});
}
addEventListener("load", () => report({loaded: true}));
</script></body>"""

BILL = small_pdf(["Factura 2718\nTotal 99,50", "Segunda hoja 577"], title="Factura 2718")


def documents_folder(session):
    """The documents folder "Print to File" proposes, configured as XDG's."""
    documents = os.path.join(session.home, "Documentos")
    os.makedirs(documents)
    os.makedirs(os.path.join(session.home, ".config"), exist_ok=True)
    with open(os.path.join(session.home, ".config", "user-dirs.dirs"), "w") as f:
        f.write('XDG_DOCUMENTS_DIR="$HOME/Documentos"\n')
    return documents


def print_dialog(session, program, window, windows_of=None):
    windows_of = windows_of or session.windows_of
    found = wait_until(lambda: [w for w in windows_of(program) if w.id != window.id],
                       20, what="the print dialog")[0]
    time.sleep(2)  # the printer list fills in
    return found


def choose_print_to_file_and_print(session, dialog):
    session.click(dialog, 80, 86)
    time.sleep(0.5)
    session.focus(dialog)
    session.key("Return")


def print_with_a_dialog_long_open(test, session, managed):
    """window.print() on PAGE, with nothing kept, and the dialog answered
    ("Print to File") after more than 15 s: the page goes on only after the
    answer, and what it added for paper is printed. `managed`: under a window
    manager."""
    documents = documents_folder(session)
    session.service.page = PAGE
    program = session.start_program()
    window = (session.managed_window_of if managed else session.window_of)(program)
    windows_of = session.managed_windows_of if managed else session.windows_of
    session.service.wait_for_report("loaded")
    time.sleep(0.5)
    session.click(window, 150, 130)
    dialog = print_dialog(session, program, window, windows_of)
    session.click(dialog, 80, 86)  # "Print to File": nothing was kept
    time.sleep(16)  # as a user who reads the dialog before answering
    session.focus(dialog)
    answered = time.monotonic()
    session.key("Return")
    test.assertEqual(session.service.wait_for_report("printed"), {"printed": True})
    printed = [r["time"] for r in session.service.requests_for("/report")
               if b'"printed"' in r["body"]]
    test.assertGreater(printed[0], answered, "the page went on before the dialog was answered")
    quote = os.path.join(documents, "Presupuesto 42-2024.pdf")
    wait_until(lambda: os.path.exists(quote) and pdf_text(quote).strip(), 20, what="the PDF")
    test.assertIn("Solo en papel 314159", pdf_text(quote))
    session.close(window)
    test.assertEqual(program.wait(30), 0)
    return program


class PrintTest(unittest.TestCase):
    def test_ctrl_p_and_window_print_print_to_file(self):
        with Session() as session:
            documents = os.path.join(session.home, "Documentos")
            os.makedirs(documents)
            os.makedirs(os.path.join(session.home, ".config"))
            with open(os.path.join(session.home, ".config", "user-dirs.dirs"), "w") as f:
                f.write('XDG_DOCUMENTS_DIR="$HOME/Documentos"\n')
            session.service.page = PAGE
            program = session.start_program()
            window = session.window_of(program)
            session.service.wait_for_report("loaded")
            time.sleep(0.5)
            kept = os.path.join(session.home, ".local", "share", "com.vidrana.desktop",
                                "print-settings")
            self.assertFalse(os.path.exists(kept))

            def dialog():
                found = wait_until(lambda: [w for w in session.windows_of(program) if w != window],
                                   20, what="the print dialog")[0]
                time.sleep(2)  # the printer list fills in
                return found

            def answered():
                wait_until(lambda: session.windows_of(program) == [window], 20,
                           what="the print dialog to close")

            # Ctrl+P: nothing chosen before, so the user picks "Print to File".
            session.focus(window)
            session.key("ctrl+p")
            first = dialog()
            session.click(first, 80, 86)
            time.sleep(0.5)
            session.focus(first)
            session.key("Return")
            answered()
            quote = os.path.join(documents, "Presupuesto 42-2024.pdf")
            wait_until(lambda: os.path.exists(quote) and pdf_text(quote).strip(), 20,
                       what="the first PDF")
            self.assertIn("Contenido del presupuesto", pdf_text(quote))
            self.assertNotIn("Solo en papel", pdf_text(quote))
            with open(kept, encoding="utf-8") as f:
                settings = f.read()
            self.assertIn("printer=Print to File", settings)
            self.assertNotIn("output-uri", settings)

            # As if Letter had been chosen last time; the first file is moved
            # away, so that the same name is free again.
            self.assertIn("paper-format=iso_a4", settings)
            with open(kept, "w", encoding="utf-8") as f:
                f.write(settings.replace("paper-format=iso_a4", "paper-format=na_letter"))
            first_copy = os.path.join(session.directory, "primero.pdf")
            os.rename(quote, first_copy)

            # window.print(): the page waits until the dialog is answered and
            # the pages are drawn, and only then takes its addition away. The
            # kept printer is chosen already: Return prints.
            session.click(window, 150, 130)
            second = dialog()
            self.assertEqual([r for r in session.service.reports if "printed" in r], [],
                             "the page went on before the dialog was answered")
            session.focus(second)
            session.key("Return")
            answered()
            self.assertEqual(session.service.wait_for_report("printed"), {"printed": True})
            # Written before print() returned.
            self.assertIn("Solo en papel 314159", pdf_text(quote))
            self.assertEqual(pdf_page_size(quote), (612, 792))
            self.assertEqual(pdf_page_size(first_copy), (595, 842))

            # Landscape, as if chosen last time: the page lies across the
            # sheet, and the choice is kept as the user made it.
            with open(kept, encoding="utf-8") as f:
                settings = f.read()
            self.assertIn("orientation=portrait", settings)
            with open(kept, "w", encoding="utf-8") as f:
                f.write(settings.replace("paper-format=na_letter", "paper-format=iso_a4")
                        .replace("orientation=portrait", "orientation=landscape"))
            os.remove(quote)
            session.focus(window)
            session.key("ctrl+p")
            third = dialog()
            session.focus(third)
            session.key("Return")
            answered()
            wait_until(lambda: os.path.exists(quote) and pdf_text(quote).strip(), 20,
                       what="the landscape PDF")
            self.assertEqual(pdf_page_size(quote), (842, 595))
            self.assertIn("Contenido del presupuesto", pdf_text(quote))
            with open(kept, encoding="utf-8") as f:
                settings = f.read()
            self.assertIn("orientation=landscape", settings)
            self.assertIn("paper-format=iso_a4\n", settings)

            self.assertEqual(program.poll(), None)
            session.close(window)
            self.assertEqual(program.wait(30), 0)


    def test_a_frame_prints_itself_landscape_as_kept(self):
        with Session() as session:
            documents = documents_folder(session)
            kept = os.path.join(session.home, ".local", "share", "com.vidrana.desktop",
                                "print-settings")
            session.service.page = FRAMED
            program = session.start_program()
            window = session.window_of(program)
            session.service.wait_for_report("loaded")
            with open(kept, "w", encoding="utf-8") as f:
                f.write("[Print Settings]\nprinter=Print to File\npaper-format=iso_a4\n"
                        "orientation=landscape\n")
            time.sleep(0.5)
            session.click(window, 150, 130)
            dialog = print_dialog(session, program, window)
            self.assertNotIn({"printed": True}, session.service.reports)
            session.focus(dialog)
            session.key("Return")
            self.assertEqual(session.service.wait_for_report("printed"), {"printed": True})
            bill = os.path.join(documents, "Aplicación.pdf")
            wait_until(lambda: os.path.exists(bill) and pdf_text(bill).strip(), 20,
                       what="the frame's PDF")
            # The frame alone, as it was while print() waited, across the sheet.
            text = pdf_text(bill)
            self.assertIn("Factura del marco 1618", text)
            self.assertIn("Solo en papel 271", text)
            self.assertNotIn("Pantalla de la aplicación", text)
            self.assertEqual(pdf_page_size(bill), (842, 595))
            with open(kept, encoding="utf-8") as f:
                self.assertIn("orientation=landscape", f.read())
            session.close(window)
            self.assertEqual(program.wait(30), 0)

    def test_window_print_waits_for_a_dialog_long_open_with_nothing_kept(self):
        with Session() as session:
            print_with_a_dialog_long_open(self, session, managed=False)

    def print_shown_pdf(self, session, **env):
        """Shows BILL as the page, prints it to a file with Ctrl+P and returns
        the file and the program."""
        documents = documents_folder(session)
        session.service.page = ('<!doctype html><title>inicio</title>'
                                '<script>location.href = "/factura.pdf"</script>')
        session.service.routes["/factura.pdf"] = lambda r: (
            200, [("Content-Type", "application/pdf")], BILL)
        program = session.start_program(**env)
        window = session.window_of(program)
        wait_until(lambda: session.service.requests_for("/factura.pdf"), 20,
                   what="the PDF to be asked for")
        time.sleep(1.5)  # the viewer draws it
        session.focus(window)
        session.key("ctrl+p")
        dialog = print_dialog(session, program, window)
        choose_print_to_file_and_print(session, dialog)
        wait_until(lambda: session.windows_of(program) == [window], 20,
                   what="the print dialog to close")
        printed = wait_until(lambda: [os.path.join(documents, n) for n in os.listdir(documents)
                                      if pdf_page_count(os.path.join(documents, n))],
                             20, what="the printed PDF")
        self.assertEqual(len(printed), 1)
        session.close(window)
        self.assertEqual(program.wait(30), 0)
        return printed[0], program

    def test_a_pdf_shown_prints_as_itself(self):
        with Session() as session:
            printed, _ = self.print_shown_pdf(session)
            text = pdf_text(printed)
            # The document's own text on two sheets, not the viewer's page
            # (pdftotext may split a word where the re-embedded font kerns).
            self.assertEqual(text.count("\f"), 2)
            self.assertIn("Factura2718Total99,50", "".join(text.split()))
            self.assertIn("Segundahoja577", "".join(text.split()))
            self.assertEqual(tuple(round(x) for x in pdf_page_size(printed)), (595, 842))
            with open(os.path.join(session.home, ".local", "share", "com.vidrana.desktop",
                                   "print-settings"), encoding="utf-8") as f:
                self.assertIn("printer=Print to File", f.read())

    def test_without_the_pdf_library_the_engine_prints_the_pdf(self):
        # A library of that name without its functions stands for a broken
        # or missing one: the program loads it only to print a PDF.
        with Session() as session:
            printed, program = self.print_shown_pdf(
                session, LD_LIBRARY_PATH=os.environ["VIDRANA_NO_PDF_LIBRARY_DIR"])
            self.assertIn("PDF library", harness_stderr(program))
            # The engine prints its viewer's page: no two sheets of the bill's own text.
            self.assertNotEqual(pdf_text(printed).count("\f"), 2)


if __name__ == "__main__":
    unittest.main()
