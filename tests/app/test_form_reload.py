"""No form sent twice: reloading a page that a form's POST brought asks
first, and sends the form again only when the user says so; a page after a
redirect, and any page fetched with a GET, reloads without a question."""
import os
import signal
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import Session, descendants, process_table, wait_until  # noqa: E402

# Every page reports its path when it shows, and whether the engine's
# back-forward cache brought it back; a button over the whole window sends the
# page's form, if it has one.
PAGE = """<!doctype html><title>vidrana</title><body>{form}<script>
addEventListener("pageshow", (event) => fetch("/report", {{method: "POST",
  body: JSON.stringify({{loaded: location.pathname, restored: event.persisted}})}}));
</script></body>"""
FORM = """<form method="post" action="{action}"><input type="hidden" name="importe"
value="42"><button style="position:fixed;inset:0">enviar</button></form>"""


def page(form_action=None):
    form = FORM.format(action=form_action) if form_action else ""
    body = PAGE.format(form=form).encode()
    return lambda request: (200, [("Content-Type", "text/html; charset=utf-8")], body)


def page_text(session, window):
    """The text of the page the window shows, as the user would copy it."""
    session.focus(window)
    session.key("ctrl+a")
    session.key("ctrl+c")
    return subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=session.environment(),
                          capture_output=True, timeout=10).stdout.decode(errors="replace")


def kill_web_processes(program):
    table = process_table()
    for pid in descendants(program.pid, table):
        if table[pid][0].startswith("WebKitWebProces"):
            os.kill(pid, signal.SIGKILL)


class FormReloadTest(unittest.TestCase):
    def loads_of(self, session, path, restored=False):
        return [r for r in session.service.reports
                if r.get("loaded") == path and r.get("restored") == restored]

    def wait_loaded(self, session, path, count):
        wait_until(lambda: len(self.loads_of(session, path)) >= count, 20,
                   what=f"load {count} of {path}")
        self.assertEqual(len(self.loads_of(session, path)), count, path)

    def posts_to(self, session, path):
        return [r for r in session.service.requests_for(path) if r["method"] == "POST"]

    def test_a_forms_page_asks_before_a_reload_and_a_get_page_does_not(self):
        with Session() as session:
            service = session.service
            service.routes["/"] = page(form_action="/pagar")
            # The payment's answer, itself with a form that answers by a redirect.
            service.routes["/pagar"] = page(form_action="/enviar")
            service.routes["/enviar"] = lambda request: (303, [("Location", "/hecho")], b"")
            service.routes["/hecho"] = page(form_action="/cobrar")
            # Busy at first, as the service's gateway says it.
            up = threading.Event()
            service.routes["/cobrar"] = lambda request: page(form_action="/pagar")(request) \
                if up.is_set() else (503, [("Content-Type", "text/html")], b"<p>ocupado</p>")
            program = session.start_program()
            window = session.window_of(program)
            self.wait_loaded(session, "/", 1)

            # A page fetched with a GET reloads at once.
            session.focus(window)
            session.key("F5")
            self.wait_loaded(session, "/", 2)
            self.assertEqual(session.windows_of(program), [window])

            session.click(window, 300, 300)
            self.wait_loaded(session, "/pagar", 1)
            self.assertEqual(len(self.posts_to(session, "/pagar")), 1)

            # Cancelled: nothing is sent, the page stays.
            for keys in ("F5", "ctrl+r", "ctrl+shift+r"):
                session.focus(window)
                session.key(keys)
                session.answer(program, [window], "Escape", what=f"the question after {keys}")
            time.sleep(1)
            self.assertEqual(len(self.posts_to(session, "/pagar")), 1)
            self.assertEqual(len(self.loads_of(session, "/pagar")), 1)

            # Confirmed: the same form goes again, and its page asks again.
            for count, keys in ((2, "F5"), (3, "ctrl+shift+r")):
                session.focus(window)
                session.key(keys)
                session.answer(program, [window], "alt+r", what=f"the question after {keys}")
                self.wait_loaded(session, "/pagar", count)
                posts = self.posts_to(session, "/pagar")
                self.assertEqual(len(posts), count)
                self.assertEqual(posts[-1]["body"], b"importe=42")

            # A form answered by a redirect: its page came with a GET.
            session.click(window, 300, 300)
            self.wait_loaded(session, "/hecho", 1)
            session.focus(window)
            session.key("F5")
            self.wait_loaded(session, "/hecho", 2)
            self.assertEqual(len(self.posts_to(session, "/enviar")), 1)
            self.assertEqual(session.windows_of(program), [window])

            # Back to the form's page, which the engine keeps and shows again
            # without asking the service: it still asks before a reload.
            session.focus(window)
            session.key("alt+Left")
            wait_until(lambda: self.loads_of(session, "/pagar", restored=True), 10,
                       what="the form's page back")
            session.key("F5")
            session.answer(program, [window], "Escape", what="the question after going back")
            session.focus(window)
            session.key("alt+Right")
            wait_until(lambda: self.loads_of(session, "/hecho", restored=True), 10,
                       what="the redirect's page again")
            self.assertEqual(len(self.posts_to(session, "/pagar")), 3)

            # The gateway's answer to a form retries by itself, with plain
            # loads: the form goes once.
            session.click(window, 300, 300)
            wait_until(lambda: len(session.service.requests_for("/cobrar")) >= 2, 10,
                       what="the automatic retry")
            up.set()
            self.wait_loaded(session, "/cobrar", 1)
            self.assertEqual(len(self.posts_to(session, "/cobrar")), 1)

            # The web process ends under a form's page: our page says why it
            # does not come back by itself, and nothing is sent.
            session.click(window, 300, 300)
            self.wait_loaded(session, "/pagar", 4)
            kill_web_processes(program)
            wait_until(lambda: "no enviarlo dos veces" in page_text(session, window), 20,
                       interval=0.5, what="our page after the crash")
            time.sleep(1)
            self.assertEqual(len(self.posts_to(session, "/pagar")), 4)
            self.assertEqual(len(self.loads_of(session, "/pagar")), 4)

            session.close(window)
            self.assertEqual(program.wait(30), 0)


if __name__ == "__main__":
    unittest.main()
