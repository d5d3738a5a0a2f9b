"""Another site's frame in the service's page stays in its box: the user's
presses in the page give it no window, hand-out, download or move of the
whole window; its own button still opens its sign-in window, and the
service's page keeps the press it awaited a fetch with."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import (FOCUS_REPORTER, ORIGIN, MockService, Session, reserve_origin,  # noqa: E402
                     wait_until)

# A widget's site (a payment form, a chat) and a third site it sends to.
WIDGET = reserve_origin("127.0.0.7")
THIRD = reserve_origin("127.0.0.8")

BOXES = "input,button{position:fixed;left:0;width:300px;height:40px;display:block;border:0}"

MAIN = f"""<!doctype html><title>principal</title><style>{BOXES}
iframe{{position:fixed;left:0;top:200px;width:400px;height:200px;border:0}}</style><body>
<input style="top:0" id="campo">
<button style="top:60px" onclick="fetchThenOpen(0)">abrir</button>
<button style="top:120px" onclick="fetchThenOpen(6000)">abrir tarde</button>
<iframe src="{WIDGET}/widget"></iframe>
<script>
const report = (value) => fetch("/report", {{method: "POST", body: JSON.stringify(value)}});
async function fetchThenOpen(wait) {{
  await fetch("/lento");
  await new Promise((done) => setTimeout(done, wait));
  report({{opened: window.open("/emergente?" + wait) === null ? "null" : "window"}});
}}
// The service's own download, without a press, once the test says so.
const step = setInterval(async () => {{
  if (await (await fetch("/paso")).text() !== "descarga") return;
  clearInterval(step);
  const link = document.createElement("a");
  link.href = "/factura.bin";
  link.download = "factura.bin";
  document.body.appendChild(link);
  link.click();
}}, 200);
addEventListener("input", () => report({{typed: document.getElementById("campo").value}}));
report({{main: location.href}});
</script></body>""" + FOCUS_REPORTER

# The widget tries all it should not, on timers of its own.
WIDGET_PAGE = f"""<!doctype html><style>{BOXES}</style><body style="margin:0">
<button style="top:0" onclick="window.open('/entrar', 'entrar', 'width=400,height=300')">
Entrar</button>
<script>
const report = (value) => navigator.sendBeacon("{ORIGIN}/report", JSON.stringify(value));
const download = (path) => {{
  const link = document.createElement("a");
  link.href = path;
  link.download = "hoja.bin";
  document.body.appendChild(link);
  link.click();
}};
// With no press: the whole window to a third site, and two downloads.
setTimeout(() => {{ top.location = "{THIRD}/arriba"; }}, 300);
setTimeout(() => download("/hoja1.bin"), 600);
setTimeout(() => download("/hoja2.bin"), 1200);
// While the user presses in the page: windows, hand-outs, attachments.
let n = 0;
setTimeout(() => setInterval(() => {{
  n += 1;
  window.open("/temporizador?" + n);
  window.open("{THIRD}/ventana?" + n);
  if (n % 3 === 0) location.href = "mailto:ventas@example.org?n=" + n;
  if (n % 4 === 0) {{
    const frame = document.createElement("iframe");
    frame.src = "/adjunto?" + n;
    document.body.appendChild(frame);
  }}
}}, 150), 1500);
report({{widget: location.href}});
</script></body>"""

ARRIBA = f"""<!doctype html><script>
navigator.sendBeacon("{ORIGIN}/report", JSON.stringify({{moved: location.href}}));
</script>"""


def page(body):
    return lambda request: (200, [("Content-Type", "text/html; charset=utf-8")], body.encode())


def attachment(name):
    return lambda request: (200, [("Content-Type", "application/octet-stream"),
                                  ("Content-Disposition", f'attachment; filename="{name}"')],
                            b"x" * 100)


def slow(request):
    time.sleep(0.5)
    return 200, [("Content-Type", "text/plain")], b"ok"


class ForeignFrameTest(unittest.TestCase):
    def test_a_frame_of_another_site_gets_nothing_from_presses_in_the_page(self):
        with Session(with_handlers=True) as session:
            widget = MockService(WIDGET)
            session.callback(widget.stop)
            third = MockService(THIRD)
            session.callback(third.stop)
            widget.routes["/widget"] = page(WIDGET_PAGE)
            widget.routes["/entrar"] = page("<!doctype html><title>entrar</title>")
            widget.routes["/hoja1.bin"] = attachment("hoja1.bin")
            widget.routes["/hoja2.bin"] = attachment("hoja2.bin")
            widget.fallback = attachment("adjunto.bin")
            third.fallback = page(ARRIBA)
            step = {"now": ""}
            session.service.routes["/paso"] = lambda request: (
                200, [("Content-Type", "text/plain")], step["now"].encode())
            session.service.routes["/lento"] = slow
            session.service.routes["/emergente"] = page("<!doctype html><title>emergente</title>")
            session.service.routes["/factura.bin"] = attachment("factura.bin")
            session.service.page = MAIN
            downloads = os.path.join(session.home, "Downloads")

            def files():
                try:
                    return sorted(n for n in os.listdir(downloads) if not n.startswith("."))
                except FileNotFoundError:
                    return []

            program = session.start_program()
            window = session.window_of(program)
            session.service.wait_for_report("main")
            session.service.wait_for_report("widget")

            # With no press at all, the widget's first download is its site's
            # own free one; the second asks, naming the widget's site. The
            # question is refused.
            wait_until(lambda: files() == ["hoja1.bin"], 20, what="the widget's free download")
            session.answer(program, [window], "Escape", what="the question about several files")

            # The user clicks and types in the service's field for a while.
            session.focus(window)
            session.click_field(window, 150, 20)
            for _ in range(3):
                session.type_text("hola que tal")
                session.click(window, 10, 20)  # the caret moves; every key still lands
                time.sleep(0.3)
            wait_until(lambda: [r for r in session.service.reports
                                if isinstance(r, dict) and len(r.get("typed", "")) == 36],
                       10, what="the typed text in the field")
            time.sleep(1)
            self.assertEqual(session.windows_of(program), [window], "no window from the widget")
            self.assertEqual(widget.requests_for("/temporizador"), [])
            self.assertEqual(third.requests_for("/ventana"), [])
            self.assertEqual(session.opened(), [], "no hand-out from the widget")
            self.assertEqual(files(), ["hoja1.bin"], "no further download from the widget")
            # The move of the whole window was refused: the page stayed.
            self.assertEqual([r for r in session.service.reports
                              if isinstance(r, dict) and "moved" in r], [])
            self.assertEqual(len(session.service.requests_for("/")), 1)

            # The service's own download without a press is its own free one,
            # not taken by the widget's: no question.
            step["now"] = "descarga"
            wait_until(lambda: "factura.bin" in files(), 20, what="the service's download")
            time.sleep(0.5)
            self.assertEqual(session.windows_of(program), [window])

            # The widget's own button opens its one sign-in window.
            session.click(window, 150, 220)
            popup = session.new_window(program, [window], what="the widget's sign-in window")
            wait_until(lambda: len(widget.requests_for("/entrar")) == 1, 10,
                       what="the sign-in page")
            session.close(popup)
            wait_until(lambda: session.windows_of(program) == [window], 10,
                       what="the sign-in window to close")

            # A click in the service's page, an awaited fetch, then one window;
            # the same 6 s after the press opens none.
            session.click(window, 150, 80)
            popup = session.new_window(program, [window], what="the service's pop-up")
            self.assertEqual(session.service.wait_for_report("opened")["opened"], "window")
            wait_until(lambda: len(session.service.requests_for("/emergente")) == 1, 10,
                       what="the pop-up's page")
            session.close(popup)
            wait_until(lambda: session.windows_of(program) == [window], 10,
                       what="the pop-up to close")
            session.service.reports.clear()
            session.click(window, 150, 140)
            self.assertEqual(session.service.wait_for_report("opened", timeout=15)["opened"],
                             "null")
            self.assertEqual(len(session.service.requests_for("/emergente")), 1)
            self.assertEqual(third.requests_for("/ventana"), [])
            self.assertEqual(session.opened(), [])
            self.assertIsNone(program.poll())
            session.close(window)
            self.assertEqual(program.wait(30), 0)


if __name__ == "__main__":
    unittest.main()
