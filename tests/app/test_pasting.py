"""Pasting in the real web view: an image on the clipboard reaches the page as
a file, an editable area the page leaves alone still gets the image, and text
pastes as before, once."""
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import Session, wait_until  # noqa: E402

PNG = bytes.fromhex(
    "89504e470d0a1a0a0000000d49484452000000080000000808020000004b6d29dc0000001249"
    "444154789c63f8cfc0801561171db4120028ff3fc16eecdf610000000049454e44ae426082")  # 8 x 8, red

PAGE = """<!doctype html><title>pegar</title><body style="margin:0">
<textarea style="position:fixed;left:0;top:0;width:300px;height:100px"></textarea>
<div contenteditable style="position:fixed;left:400px;top:0;width:300px;height:100px"></div>
<script>
function report(value) {
  fetch("/report", {method: "POST", body: JSON.stringify(value)});
}
document.querySelector("textarea").addEventListener("paste", async (event) => {
  const files = await Promise.all([...event.clipboardData.files].map(async (file) => ({
    name: file.name, type: file.type,
    bytes: [...new Uint8Array(await file.arrayBuffer())].map((b) => b.toString(16)
      .padStart(2, "0")).join("")})));
  report({pasted: files, text: event.clipboardData.getData("text/plain")});
});
setInterval(() => {
  const image = document.querySelector("div img");
  if (image && image.complete && image.naturalWidth) {
    report({inserted: [image.naturalWidth, image.naturalHeight]});
    image.remove();
  }
}, 200);
</script></body>"""


class PastingTest(unittest.TestCase):
    def test_a_pasted_image_reaches_the_page_as_a_file(self):
        with Session() as session:
            session.service.page = PAGE
            png = os.path.join(session.directory, "captura.png")
            with open(png, "wb") as f:
                f.write(PNG)
            program = session.start_program()
            window = session.window_of(program)
            wait_until(lambda: session.service.requests_for("/"), 30, what="the page")
            time.sleep(1)

            def put_on_clipboard(*args):
                # In the foreground (-quiet), so that it is ours to stop.
                owner = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", *args],
                                         env=session.environment(), stdin=subprocess.PIPE,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                self.addCleanup(lambda: (owner.kill(), owner.wait(10)))
                return owner

            put_on_clipboard("-t", "image/png", "-i", png)
            time.sleep(0.5)
            session.click(window, 150, 50)
            session.key("ctrl+v")
            self.assertEqual(session.service.wait_for_report("pasted"),
                             {"pasted": [{"name": "imagen.png", "type": "image/png",
                                          "bytes": PNG.hex()}], "text": ""})

            # An editable area without a paste handler of its own.
            session.click(window, 550, 50)
            session.key("ctrl+v")
            self.assertEqual(session.service.wait_for_report("inserted"), {"inserted": [8, 8]})

            # Text: the page's one paste event carries it, as before.
            texter = put_on_clipboard()
            texter.stdin.write(b"Puerta corredera")
            texter.stdin.close()
            time.sleep(0.5)
            session.service.reports.clear()
            session.click(window, 150, 50)
            session.key("ctrl+v")
            self.assertEqual(session.service.wait_for_report("pasted"),
                             {"pasted": [], "text": "Puerta corredera"})
            time.sleep(1)
            self.assertEqual(len([r for r in session.service.reports if "pasted" in r]), 1)

            session.close(window)
            self.assertEqual(program.wait(30), 0)


if __name__ == "__main__":
    unittest.main()
