"""Files dragged from another program onto the page, with a real drag under
the private X server: the page's drop handler gets the files with their
names, types and bytes; a folder gives no file; a drop over the bound is
refused with a notice, and the page gets nothing; a page's own drag that
names a local file gives it no file."""
import hashlib
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import HERE, Session, wait_until  # noqa: E402

# A drop zone as web applications write them: dragover accepted, the files
# read in the drop handler.
PAGE = """<!doctype html><title>soltar</title><body style="margin:0">
<div id="zone" style="position:fixed;inset:0"></div>
<div id="own" draggable="true" style="position:fixed;left:0;top:0;width:100px;height:100px;
  background:#ccc">arrastrar</div>
<script>
function report(value) {
  fetch("/report", {method: "POST", body: JSON.stringify(value)});
}
const zone = document.getElementById("zone");
// A page's own drag that names a local file: the page gets no file from it.
document.getElementById("own").addEventListener("dragstart", (event) => {
  event.dataTransfer.setData("text/uri-list", "OWN_URI");
});
let drops = 0;
let told = false;
zone.addEventListener("dragover", (event) => {
  event.preventDefault();
  if (!told) report({over: true});
  told = true;
});
zone.addEventListener("drop", async (event) => {
  event.preventDefault();
  told = false;
  const number = ++drops;
  const files = await Promise.all([...event.dataTransfer.files].map(async (file) => {
    const digest = await crypto.subtle.digest("SHA-256", await file.arrayBuffer());
    return {name: file.name, type: file.type, size: file.size,
            sha256: [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, "0"))
              .join("")};
  }));
  report({drop: number, files});
});
</script></body>"""


class DroppingTest(unittest.TestCase):
    def drop(self, session, window, uris):
        """Drags `uris` from a program of their own onto the page."""
        session.service.reports.clear()
        source = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(HERE, "drag_source.py"), *uris],
            env=session.environment(), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, text=True)
        self.addCleanup(lambda: (source.kill(), source.wait(10), source.stdout.close()))
        self.assertEqual(source.stdout.readline().strip(), "ready")
        source_window = session.new_window(source, [], what="the drag source")
        session.drag(source_window, 75, 75, window, 400, 300,
                     accepted=lambda: any("over" in r for r in session.service.reports))

    def drops_seen(self, session):
        return [r for r in session.service.reports if "drop" in r]

    def test_dropped_files_reach_the_page(self):
        with Session() as session:
            secret = os.path.join(session.directory, "secreto.txt")
            with open(secret, "w", encoding="utf-8") as f:
                f.write("solo del usuario")
            session.service.page = PAGE.replace("OWN_URI", "file://" + secret)
            contents = bytes(range(256)) * 1000 + "año\n".encode()
            bill = os.path.join(session.directory, "factura de enero.pdf")
            with open(bill, "wb") as f:
                f.write(contents)
            folder = os.path.join(session.directory, "carpeta")
            os.makedirs(folder)
            with open(os.path.join(folder, "dentro.txt"), "w", encoding="utf-8") as f:
                f.write("no se lee")
            big = os.path.join(session.directory, "grande.bin")
            with open(big, "wb") as f:
                f.truncate(100 * 1024 * 1024 + 1)  # sparse: cheap to make
            program = session.start_program()
            window = session.window_of(program)
            wait_until(lambda: session.service.requests_for("/"), 30, what="the page")
            time.sleep(1)

            # A file and a folder: the file only, once, with its bytes.
            self.drop(session, window, ["file://" + bill.replace(" ", "%20"),
                                        "file://" + folder])
            self.assertEqual(session.service.wait_for_report("drop"), {
                "drop": 1, "files": [{"name": "factura de enero.pdf", "type": "application/pdf",
                                      "size": len(contents),
                                      "sha256": hashlib.sha256(contents).hexdigest()}]})

            # A folder alone: the drop as the engine gives it, with no file.
            # Its number also says that the first drop reached the page once.
            self.drop(session, window, ["file://" + folder])
            self.assertEqual(session.service.wait_for_report("drop"), {"drop": 2, "files": []})
            self.assertEqual(len(self.drops_seen(session)), 1)

            # Within the page, from its own draggable naming a local file.
            session.service.reports.clear()
            session.drag(window, 50, 50, window, 400, 300,
                         accepted=lambda: any("over" in r for r in session.service.reports))
            self.assertEqual(session.service.wait_for_report("drop"), {"drop": 3, "files": []})

            # Over the bound: refused with a notice over the window; no drop.
            self.drop(session, window, ["file://" + big])
            notice = session.new_window(program, [window], what="the refusal notice")
            self.assertEqual(session.title(notice), session.title(window))
            self.assertEqual(self.drops_seen(session), [])
            session.close(notice)
            wait_until(lambda: notice.id not in {w.id for w in session.windows_of(program)}, 10,
                       what="the notice to close")
            self.assertEqual(self.drops_seen(session), [])

            session.close(window)
            self.assertEqual(program.wait(30), 0)


if __name__ == "__main__":
    unittest.main()
