"""Downloads in the real web view: where they land, under which name, and what
a failed one leaves behind."""
import os
import re
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import Session, wait_until  # noqa: E402

PAGE = """<!doctype html><html><head><title>descargas</title><style>
a{position:fixed;left:0;width:400px;height:70px;display:block;background:#ddd}
</style></head><body>
<a id="quote" href="/presupuesto-42.pdf" style="top:0">presupuesto</a>
<a id="cut" href="/corte.bin" style="top:100px">corte</a>
<a id="named" download="informe.csv" href="/data" style="top:200px">informe</a>
<a id="again" download="informe.csv" href="/data?again" style="top:400px">informe otra vez</a>
<a id="raw" href="/dir/..%2F.hidden%01name" style="top:300px">binario</a>
<script>
addEventListener("pagehide", () =>
  navigator.sendBeacon("/report", JSON.stringify({left: location.href})));
</script></body></html>"""

QUOTE = b"%PDF-1.4\n" + bytes(range(256)) * 200
CSV = b"puerta;precio\nP-1;120\n"
RAW = b"\x7fELF" + b"\x00" * 4000


def tally(calls):
    """(finished, failed) downloads told in the notifications so far, alone
    ("Descarga completada", "La descarga falló") or grouped ("3 descargas
    completadas", with "1 descarga falló; …" in the body)."""
    finished = failed = 0
    for call in calls:
        summary, body = call["summary"], call["body"]
        if summary == "Descarga completada":
            finished += 1
        elif summary == "La descarga falló":
            failed += 1
        elif m := re.match(r"(\d+) descargas? completadas?$", summary):
            finished += int(m.group(1))
            if f := re.search(r"(\d+) descargas? (falló|fallaron)", body):
                failed += int(f.group(1))
        elif m := re.match(r"(\d+) descargas? (falló|fallaron)$", summary):
            failed += int(m.group(1))
    return finished, failed


class DownloadsTest(unittest.TestCase):
    def test_downloads_keep_every_file_and_never_leave_a_partial_one(self):
        with Session(with_recorder=True) as session:
            service = session.service
            service.page = PAGE

            def quote(request):
                return 200, [("Content-Type", "application/pdf"),
                             ("Content-Disposition", 'attachment; filename="presupuesto-42.pdf"')
                             ], QUOTE
            service.routes["/presupuesto-42.pdf"] = quote
            service.routes["/corte.bin"] = lambda r: (200, [
                ("Content-Type", "application/octet-stream"),
                ("Content-Disposition", 'attachment; filename="corte.bin"'),
                ("Content-Length", "200000")], b"x" * 1000)
            def data(request):
                time.sleep(1.5)  # both downloads of informe.csv run at the same time
                return 200, [("Content-Type", "text/csv")], CSV
            service.routes["/data"] = data
            service.routes["/dir/..%2F.hidden%01name"] = lambda r: (
                200, [("Content-Type", "application/x-executable")], RAW)

            # No download folder yet: the first download makes it.
            downloads = os.path.join(session.home, "Downloads")
            self.assertFalse(os.path.exists(downloads))

            program = session.start_program()
            window = session.window_of(program)
            wait_until(lambda: service.requests_for("/"), 30, what="the page")
            time.sleep(1)

            def notices(count, what):
                wait_until(lambda: len(session.recorder.calls()) >= count, 30, what=what)

            # The same quote twice, as a user would: the second after the first.
            # Each link that navigates is clicked once the one before has
            # become a download, so that no click cancels another.
            session.click(window, 200, 35)
            notices(1, "the first download")
            with open(os.path.join(downloads, "corte.bin"), "wb") as f:
                f.write(b"original")
            session.click(window, 200, 35)
            notices(2, "the second download")
            # Two downloads of one name at the same time.
            session.click(window, 200, 235)
            session.click(window, 200, 435)
            session.click(window, 200, 135)
            # Results that end close together are told together.
            wait_until(lambda: tally(session.recorder.calls()) == (4, 1), 30,
                       what="the cut body among the others")
            session.click(window, 200, 335)
            wait_until(lambda: tally(session.recorder.calls()) == (5, 1), 30,
                       what="a notice for every download")

            def listing():
                return sorted(os.listdir(downloads))
            files = listing()
            self.assertIn("presupuesto-42.pdf", files)
            self.assertIn("presupuesto-42 (1).pdf", files)
            for name in ("presupuesto-42.pdf", "presupuesto-42 (1).pdf"):
                with open(os.path.join(downloads, name), "rb") as f:
                    self.assertEqual(f.read(), QUOTE, name)
            for name in ("informe.csv", "informe (1).csv"):
                with open(os.path.join(downloads, name), "rb") as f:
                    self.assertEqual(f.read(), CSV, name)
            with open(os.path.join(downloads, "corte.bin"), "rb") as f:
                self.assertEqual(f.read(), b"original")
            # The unshowable type came through under a name with no directory
            # part, no leading dot, nothing executable.
            others = [n for n in files if n not in
                      ("presupuesto-42.pdf", "presupuesto-42 (1).pdf", "informe.csv",
                                    "informe (1).csv", "corte.bin")]
            self.assertEqual(len(others), 1, files)
            self.assertFalse(others[0].startswith("."), others)
            self.assertNotIn("/", others[0])
            with open(os.path.join(downloads, others[0]), "rb") as f:
                self.assertEqual(f.read(), RAW)
            for name in files:
                self.assertEqual(os.stat(os.path.join(downloads, name)).st_mode & 0o111, 0, name)

            calls = session.recorder.calls()
            self.assertEqual(tally(calls), (5, 1), calls)
            # A download told alone is named.
            finished = [c["body"] for c in calls if c["summary"] == "Descarga completada"]
            self.assertTrue(any("«presupuesto-42 (1).pdf»" in b for b in finished), finished)
            # No download took the window away from its page.
            self.assertEqual([r for r in service.reports if "left" in r], [])
            self.assertEqual(len(service.requests_for("/")), 1)

            session.close(window)
            self.assertEqual(program.wait(30), 0)


if __name__ == "__main__":
    unittest.main()
