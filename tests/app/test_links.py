"""Links, new windows and other schemes in the real web view: what leaves the
window goes to the desktop's handler and the page stays as it was."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import FOCUS_REPORTER, ORIGIN, Session, reserve_origin, wait_until  # noqa: E402

# Another origin on loopback; its port is held, nothing listens there and
# nothing is fetched.
ELSEWHERE = reserve_origin("127.0.0.2")

PAGE = f"""<!doctype html><html><head><title>enlaces</title><style>
a,button{{position:fixed;left:0;width:300px;height:50px;display:block;background:#ddd;border:0}}
textarea{{position:fixed;left:400px;top:0;width:300px;height:100px}}
</style></head><body>
<a href="{ELSEWHERE}/ayuda" style="top:0">otro sitio</a>
<a href="{ELSEWHERE}/nueva" target="_blank" style="top:60px">otro sitio, ventana nueva</a>
<a href="mailto:ventas@example.org?subject=Presupuesto%2042" style="top:180px">correo</a>
<a href="tel:+34911234567" style="top:240px">teléfono</a>
<a href="zoommtg://join?id=1" style="top:300px">otra aplicación</a>
<a href="sinaplicacion:algo" style="top:480px">ninguna aplicación</a>
<button style="top:360px" onclick="report({{text: document.querySelector('textarea').value,
  href: location.href}})">estado</button>
<button style="top:420px" onclick="window.open('/emergente', 'pago', 'width=500,height=400')">
  emergente</button>
<textarea></textarea>
<script>
function report(value) {{
  fetch("/report", {{method: "POST", body: JSON.stringify(value)}});
}}
addEventListener("message", (event) => {{
  if (typeof event.data === "string") report({{message: event.data, from: event.origin}});
}});
addEventListener("pagehide", () => navigator.sendBeacon("/report", JSON.stringify({{left: 1}})));
</script></body></html>""" + FOCUS_REPORTER

POPUP = """<!doctype html><title>emergente</title><body><script>
fetch("/report", {method: "POST", body: JSON.stringify({popup_has_opener: !!window.opener})});
window.opener.postMessage("pagado", "*");
</script><button onclick="window.close()" style="position:fixed;inset:0">cerrar</button></body>"""


def page(body):
    return lambda request: (200, [("Content-Type", "text/html; charset=utf-8")], body.encode())


class LinksTest(unittest.TestCase):
    def test_foreign_links_and_message_links_go_to_the_desktop_and_the_page_stays(self):
        with Session(with_handlers=True) as session:
            session.service.page = PAGE
            program = session.start_program()
            window = session.window_of(program)
            wait_until(lambda: session.service.requests_for("/"), 30, what="the page")
            time.sleep(1)
            session.click_field(window, 550, 50)
            session.type_text("Puerta corredera 2 hojas")

            # (A script's window.open on another site is a window of ours:
            # test_other_sites.py.)
            expected = [f"{ELSEWHERE}/ayuda", f"{ELSEWHERE}/nueva",
                        "mailto:ventas@example.org?subject=Presupuesto%2042", "tel:+34911234567"]
            for y, uri in zip((25, 85, 205, 265), expected):
                session.click(window, 150, y)
                wait_until(lambda: uri in session.opened(), 20, what=f"{uri} to reach the handler")
            self.assertEqual(session.opened(), expected)

            session.click(window, 150, 385)
            state = session.service.wait_for_report("text")
            self.assertEqual(state, {"text": "Puerta corredera 2 hojas", "href": ORIGIN + "/"})
            self.assertEqual([r for r in session.service.reports if "left" in r], [])
            self.assertEqual(len(session.service.requests_for("/")), 1)

            # Another scheme is asked about first: declining hands nothing
            # out, agreeing hands it to the application named.
            def answer(keys):
                dialog = wait_until(lambda: [w for w in session.windows_of(program)
                                             if w != window], 10, what="the question")[0]
                self.assertEqual(session.title(dialog), "Vidrana")
                session.focus(dialog)
                session.key(keys)
                wait_until(lambda: session.windows_of(program) == [window], 10,
                           what="the question to close")
            for y, keys in ((325, "Escape"), (325, "Return"), (505, "Return")):
                session.click(window, 150, y)
                answer(keys)
            time.sleep(1)
            self.assertEqual(session.opened(), expected)
            session.click(window, 150, 325)
            answer("alt+a")
            wait_until(lambda: len(session.opened()) > len(expected), 10, what="the other app")
            self.assertEqual(session.opened(), expected + ["zoommtg://join?id=1"])
            self.assertEqual([r for r in session.service.reports if "left" in r], [])
            self.assertEqual(program.poll(), None)

            session.close(window)
            self.assertEqual(program.wait(30), 0)

    def test_a_window_the_page_opens_on_the_service_talks_to_its_opener(self):
        with Session() as session:
            session.service.page = PAGE
            session.service.routes["/emergente"] = page(POPUP)
            program = session.start_program()
            window = session.window_of(program)
            wait_until(lambda: session.service.requests_for("/"), 30, what="the page")
            time.sleep(1)

            session.click(window, 150, 445)
            popup = wait_until(lambda: [w for w in session.windows_of(program) if w != window],
                               20, what="the second window")[0]
            self.assertEqual(session.title(popup), "Vidrana")
            self.assertEqual(session.geometry(popup)[2:], (500, 400))
            self.assertTrue(session.service.wait_for_report("popup_has_opener")["popup_has_opener"])
            self.assertEqual(session.service.wait_for_report("message"),
                             {"message": "pagado", "from": ORIGIN})

            # Closed by the user: the program goes on.
            session.close(popup)
            wait_until(lambda: session.windows_of(program) == [window], 10,
                       what="the second window to close")
            time.sleep(1)
            self.assertEqual(program.poll(), None)

            # Closed by its own page, window.close().
            session.click(window, 150, 445)
            popup = wait_until(lambda: [w for w in session.windows_of(program) if w != window],
                               20, what="the second window again")[0]
            time.sleep(1)
            session.click(popup, 100, 100)
            wait_until(lambda: session.windows_of(program) == [window], 10,
                       what="window.close() to close it")
            self.assertEqual(program.poll(), None)

            # Closing the main window ends the program, second window or not.
            session.click(window, 150, 445)
            wait_until(lambda: len(session.windows_of(program)) == 2, 20, what="a third popup")
            session.close(window)
            self.assertEqual(program.wait(30), 0)


if __name__ == "__main__":
    unittest.main()
