"""Downloads in the real web view: where they land, under which name, and what
a failed one leaves behind."""
import os
import re
import subprocess
import sys
import threading
import time
import unittest
from urllib.parse import unquote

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
            # become a download, so that no click cancels another. The user
            # then turns away from the window: notifications are for a
            # window not looked at (an active one shows results in its bar).
            session.click(window, 200, 35)
            session.point_away()
            notices(1, "the first download")
            with open(os.path.join(downloads, "corte.bin"), "wb") as f:
                f.write(b"original")
            session.click(window, 200, 35)
            session.point_away()
            notices(2, "the second download")
            # Two downloads of one name at the same time.
            session.click(window, 200, 235)
            session.click(window, 200, 435)
            session.click(window, 200, 135)
            session.point_away()
            # Results that end close together are told together.
            wait_until(lambda: tally(session.recorder.calls()) == (4, 1), 30,
                       what="the cut body among the others")
            session.click(window, 200, 335)
            session.point_away()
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


SLOW_PAGE = """<!doctype html><title>lentas</title><style>
a{position:fixed;left:0;width:400px;height:70px;display:block;background:#ddd}
</style><body>
<a href="/lento-1.bin" style="top:0">uno</a><a href="/lento-2.bin" style="top:100px">dos</a>
</body>"""
SLOW_SIZE = 200000


class DownloadsInFlightTest(unittest.TestCase):
    """Closing while files are still coming asks whether to wait for them."""

    def start(self, session, count):
        released = threading.Event()
        session.callback(released.set)  # no server thread outlives the test

        def slow(request):
            def body():
                yield b"a" * 4096
                released.wait(60)
                yield b"b" * (SLOW_SIZE - 4096)
            name = request["path"].lstrip("/")
            return 200, [("Content-Type", "application/octet-stream"),
                         ("Content-Disposition", f'attachment; filename="{name}"'),
                         ("Content-Length", str(SLOW_SIZE))], body()
        session.service.page = SLOW_PAGE
        session.service.routes["/lento-1.bin"] = session.service.routes["/lento-2.bin"] = slow
        program = session.start_program()
        window = session.window_of(program)
        wait_until(lambda: session.service.requests_for("/"), 30, what="the page")
        time.sleep(1)
        self.downloads = os.path.join(session.home, "Downloads")
        for y in (35, 135)[:count]:
            session.click(window, 200, y)
            time.sleep(0.5)
        wait_until(lambda: os.path.isdir(self.downloads) and
                   len(os.listdir(self.downloads)) >= count, 20, what="the partial files")
        return program, window, released

    def test_waiting_keeps_the_window_and_the_download(self):
        with Session(with_recorder=True) as session:
            program, window, released = self.start(session, 1)
            session.close(window)
            session.answer(program, [window], "alt+e", what="the downloads question")
            time.sleep(1)
            self.assertIsNone(program.poll())
            self.assertEqual(session.windows_of(program), [window])
            session.point_away()  # told in a notification, not only in the bar
            released.set()
            kept = os.path.join(self.downloads, "lento-1.bin")
            wait_until(lambda: os.path.exists(kept), 20, what="the finished download")
            with open(kept, "rb") as f:
                self.assertEqual(f.read(), b"a" * 4096 + b"b" * (SLOW_SIZE - 4096))
            # Nothing left in flight: closing asks nothing more.
            wait_until(lambda: session.recorder.calls(), 10, what="the finished notice")
            session.close(window)
            self.assertEqual(program.wait(30), 0)

    def test_cancelling_leaves_and_keeps_nothing_partial(self):
        with Session(with_recorder=True) as session:
            program, window, _ = self.start(session, 2)
            session.close(window)
            session.answer(program, [window], "alt+s", what="the downloads question")
            self.assertEqual(program.wait(15), 0)
            self.assertEqual(os.listdir(self.downloads), [])

    def test_partial_files_of_ended_runs_are_removed_at_start(self):
        with Session() as session:
            ended = subprocess.Popen(["true"])
            ended.wait()
            downloads = os.path.join(session.home, "Downloads")
            os.makedirs(os.path.join(downloads, "dentro"))
            stale = [f".vidrana-descarga-{ended.pid}-0123456789abcdef.part",
                     f".vidrana-descarga-{ended.pid}-00000000deadbeef.part.wkdownload"]
            kept = [f".vidrana-descarga-{os.getpid()}-0123456789abcdef.part",  # a live writer
                    f".vidrana-descarga-{ended.pid}-0123.part", "plano.pdf",
                    f"vidrana-descarga-{ended.pid}-0123456789abcdef.part",
                    os.path.join("dentro", stale[0])]
            elsewhere = os.path.join(session.home, stale[0])
            for name in stale + kept:
                with open(os.path.join(downloads, name), "wb") as f:
                    f.write(b"x")
            with open(elsewhere, "wb") as f:
                f.write(b"x")

            program = session.start_program()
            window = session.window_of(program)
            wait_until(lambda: not any(os.path.exists(os.path.join(downloads, name))
                                       for name in stale), 20, what="the stale partial files")
            for name in kept:
                self.assertTrue(os.path.exists(os.path.join(downloads, name)), name)
            self.assertTrue(os.path.exists(elsewhere))
            session.close(window)
            self.assertEqual(program.wait(30), 0)


BAR_PAGE = """<!doctype html><title>barra</title><style>
a{position:fixed;left:0;width:400px;height:70px;display:block;background:#ddd}
</style><body>
<a href="/lento.txt" style="top:0">lento</a><a href="/pausa.txt" style="top:100px">pausa</a>
<script>
const tell = () => fetch("/report", {method: "POST", body: JSON.stringify({height: innerHeight})});
addEventListener("resize", tell);
tell();
</script></body>"""
SLOW_TEXT = b"linea de texto\n" * 20000  # 300 kB, sent over about 3 s
# Where the bar's buttons are, from the right end of its last row (the row's
# fixed layout in download_row.cpp): the dismiss button, then the wide slot
# ("Mostrar en la carpeta", "Reintentar" or, alone, "Cancelar"), then "Abrir".
ROW_MIDDLE = 22
DISMISS_X = 22
WIDE_X_ALONE = 106
WIDE_X = 144
OPEN_X = 300


class DownloadsBarTest(unittest.TestCase):
    """What the window and the launcher show of a download, and what the
    user can do with it from the bar."""

    def install_text_opener(self, session):
        """The desktop's default application for text files: records the
        address it is given."""
        log = os.path.join(session.directory, "opened-files.txt")
        script = os.path.join(session.directory, "record-file")
        with open(script, "w", encoding="utf-8") as f:
            f.write(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{log}'\n")
        os.chmod(script, 0o755)
        applications = os.path.join(session.home, ".local", "share", "applications")
        os.makedirs(applications)
        with open(os.path.join(applications, "file-recorder.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Lector\n"
                    f"Exec={script} %u\nMimeType=text/plain;\nNoDisplay=true\n")
        os.makedirs(os.path.join(session.home, ".config"))
        with open(os.path.join(session.home, ".config", "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\ntext/plain=file-recorder.desktop\n")

        def opened():
            try:
                with open(log, encoding="utf-8") as f:
                    return [line.strip() for line in f if line.strip()]
            except FileNotFoundError:
                return []
        return opened

    def test_progress_in_the_window_and_on_the_launcher_then_open_show_cancel_retry(self):
        with Session(with_recorder=True) as session:
            service = session.service
            service.page = BAR_PAGE
            opened = self.install_text_opener(session)

            def slow(request):
                def body():
                    for start in range(0, len(SLOW_TEXT), 10000):
                        time.sleep(0.1)
                        yield SLOW_TEXT[start:start + 10000]
                return 200, [("Content-Type", "text/plain"),
                             ("Content-Disposition", 'attachment; filename="lento.txt"'),
                             ("Content-Length", str(len(SLOW_TEXT)))], body()
            released = threading.Event()
            session.callback(released.set)
            pauses = []

            def paused(request):
                first = not pauses
                pauses.append(request)

                def body():
                    yield b"a" * 4096
                    if first:
                        released.wait(60)
                    yield b"b" * 4096
                return 200, [("Content-Type", "text/plain"),
                             ("Content-Disposition", 'attachment; filename="pausa.txt"'),
                             ("Content-Length", "8192")], body()
            service.routes["/lento.txt"] = slow
            service.routes["/pausa.txt"] = paused

            program = session.start_program()
            window = session.window_of(program)
            full = service.wait_for_report("height")["height"]
            _, _, width, height = session.geometry(window)
            heights = lambda: [r["height"] for r in service.reports if "height" in r]
            downloads = os.path.join(session.home, "Downloads")
            kept = os.path.join(downloads, "lento.txt")

            # While it runs, the bar takes room from the page.
            session.click(window, 200, 35)
            wait_until(lambda: heights()[-1] < full, 10, what="the downloads bar")
            wait_until(lambda: os.path.exists(kept), 30, what="the slow download")
            with open(kept, "rb") as f:
                self.assertEqual(f.read(), SLOW_TEXT)

            # The launcher showed it going, from the one connection, with its
            # own keys only, and dropped it at the end.
            wait_until(lambda: any(u.get("properties", {}).get("progress-visible") ==
                                   ["Boolean", False] for u in session.recorder.launcher_updates()),
                       10, what="the progress dropped")
            updates = [u["properties"] for u in session.recorder.launcher_updates()]
            self.assertTrue(all(set(u) == {"progress", "progress-visible"} for u in updates),
                            updates)
            going = [u["progress"][1] for u in updates if u["progress-visible"][1]]
            self.assertTrue(any(0 < p < 1 for p in going), updates)
            self.assertEqual(going, sorted(going), updates)
            self.assertEqual(updates[-1]["progress-visible"], ["Boolean", False])
            self.assertLessEqual(len(updates), 30, "a few signals a second at most")

            # The finished row opens the file and shows it in its folder.
            uri = "file://" + kept
            row = height - ROW_MIDDLE
            session.click(window, width - OPEN_X, row)
            wait_until(opened, 10, what="the file opened")
            # A local file reaches the application as its path.
            self.assertEqual(opened(), [kept])
            session.click(window, width - WIDE_X, row)
            wait_until(lambda: session.recorder.shown_items(), 10, what="the file shown")
            self.assertEqual(session.recorder.shown_items(), [{"uris": [uri], "startup_id": ""}])
            # Dismissed, the bar gives the room back.
            session.click(window, width - DISMISS_X, row)
            wait_until(lambda: heights()[-1] == full, 10, what="the bar gone")

            # Cancelled, nothing is left; tried again, it comes whole.
            session.click(window, 200, 135)
            wait_until(lambda: heights()[-1] < full and any(
                n.startswith(".") for n in os.listdir(downloads)), 10, what="the paused download")
            session.click(window, width - WIDE_X_ALONE, row)
            wait_until(lambda: os.listdir(downloads) == ["lento.txt"], 10,
                       what="the cancelled download removed")
            released.set()
            session.click(window, width - WIDE_X, row)
            paused_file = os.path.join(downloads, "pausa.txt")
            wait_until(lambda: os.path.exists(paused_file), 10, what="the download tried again")
            with open(paused_file, "rb") as f:
                self.assertEqual(f.read(), b"a" * 4096 + b"b" * 4096)
            self.assertEqual(len(pauses), 2)
            self.assertEqual(opened(), [kept])
            # All the while the window was the active one: nothing was told
            # but in its bar.
            self.assertEqual(session.recorder.calls(), [])

            # Away from the window, a finished download is told in a
            # notification from the launcher's own connection, whose actions
            # open the file and show it.
            session.click(window, 200, 35)
            session.point_away()
            wait_until(session.recorder.calls, 30, what="the notification")
            [notice] = session.recorder.calls()
            again = os.path.join(downloads, "lento (1).txt")
            self.assertEqual(notice["summary"], "Descarga completada")
            self.assertEqual(notice["actions"], ["default", "Abrir", "open", "Abrir",
                                                 "show", "Mostrar en la carpeta"])
            self.assertEqual(notice["hints"], {"desktop-entry": "com.vidrana.desktop"})
            launcher_sender = session.recorder.launcher_updates()[0]["sender"]
            self.assertEqual(notice["sender"], launcher_sender)
            session.recorder.invoke_action(notice["id"], "default")
            wait_until(lambda: len(opened()) == 2, 10, what="the file opened from the notice")
            self.assertEqual(opened()[1], again)
            session.recorder.invoke_action(notice["id"], "show")
            wait_until(lambda: len(session.recorder.shown_items()) == 2, 10,
                       what="the file shown from the notice")
            self.assertEqual([unquote(u) for u in session.recorder.shown_items()[1]["uris"]],
                             ["file://" + again])

            session.close(window)
            self.assertEqual(program.wait(30), 0)


if __name__ == "__main__":
    unittest.main()
