"""Windows the page opens on the service: one window per view whatever opened
it, the main window's keys, closing and recovery in each, and closing them in
any order."""
import os
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import Session, wait_until  # noqa: E402
from test_recovery import shows_retry_button, web_processes  # noqa: E402
from Xlib import X  # noqa: E402

MAIN = """<!doctype html><title>principal</title><style>
a,button{position:fixed;left:0;width:300px;height:50px;display:block;background:#ddd;border:0}
</style><body>
<a href="/emergente" target="_blank" style="top:0">enlace a ventana nueva</a>
<a href="/emergente" style="top:60px">enlace</a>
<button style="top:120px" onclick="window.open('/emergente', '', 'width=500,height=400')">
  script</button>
<button style="top:180px" onclick="window.open('/objeta', '', 'width=500,height=400')">
  objeta</button>
<script>fetch("/report", {method: "POST", body: JSON.stringify({main: location.pathname})});
</script></body>"""

POPUP = """<!doctype html><title>emergente</title><body>
<a href="/segunda" style="position:fixed;top:0;left:0;width:200px;height:50px;display:block">
  segunda</a>
<a href="/cae" style="position:fixed;top:60px;left:0;width:200px;height:50px;display:block">
  cae</a>
<script>
function report() {
  fetch("/report", {method: "POST",
                    body: JSON.stringify({popup: location.pathname, width: innerWidth})});
}
addEventListener("pageshow", report);
addEventListener("resize", report);
</script></body>"""

OBJECTING = """<!doctype html><title>objeta</title><body>
<textarea style="position:fixed;top:0;left:0;width:300px;height:100px"></textarea>
<script>
addEventListener("beforeunload", (event) => { event.preventDefault(); event.returnValue = "x"; });
addEventListener("pagehide", () => navigator.sendBeacon("/report", JSON.stringify({left: 1})));
</script></body>"""


def html(body):
    return lambda request: (200, [("Content-Type", "text/html; charset=utf-8")], body.encode())


class PageOpenedWindowsTest(unittest.TestCase):
    def start(self, session):
        session.service.page = MAIN
        for path in ("/emergente", "/segunda"):
            session.service.routes[path] = html(POPUP)
        session.service.routes["/objeta"] = html(OBJECTING)
        program = session.start_program()
        window = session.window_of(program)
        session.service.wait_for_report("main")
        time.sleep(0.5)
        return program, window

    def reports(self, session, key, value=None):
        return [r for r in session.service.reports
                if key in r and (value is None or r[key] == value)]

    def wait_for_popup_report(self, session, count, path, width=None):
        """The popup pages' `count`-th report, which must show `path` (at `width`)."""
        found = wait_until(lambda: len(self.reports(session, "popup")) >= count and
                           self.reports(session, "popup"), 20, what=f"popup report {count}")
        self.assertEqual(found[count - 1]["popup"], path, found)
        if width is not None:
            self.assertAlmostEqual(found[count - 1]["width"], width, delta=2, msg=found)

    def open_from_context_menu(self, session, window, x, y):
        """The engine's own menu on a link; its second item is "Open Link in New Window"."""
        root = session.display.screen().root
        shown = {w.id for w in root.query_tree().children}

        def menu():
            return [w for w in root.query_tree().children
                    if w.id not in shown and w.get_attributes().override_redirect and
                    w.get_attributes().map_state == X.IsViewable and w.get_geometry().width > 50]
        session.click(window, x, y, button=3)
        wait_until(menu, 10, what="the context menu")
        time.sleep(0.3)
        for keys in ("Down", "Down", "Return"):
            session.key(keys)

    def test_a_view_gets_one_window_whatever_opened_it(self):
        with Session() as session:
            program, window = self.start(session)
            popups = []
            routes = [("a link to a new window", lambda: session.click(window, 150, 25)),
                      ("the context menu", lambda: self.open_from_context_menu(
                          session, window, 150, 85)),
                      ("a page script", lambda: session.click(window, 150, 145))]
            for count, (route, open_window) in enumerate(routes, start=1):
                open_window()
                popup = session.new_window(program, [window, *popups], what=route)
                self.wait_for_popup_report(session, count, "/emergente")
                # Its page has loaded: a second window for the view would be here.
                self.assertEqual(len(session.windows_of(program)), count + 1, route)
                _, _, width, height = session.geometry(popup)
                self.assertGreater(min(width, height), 100, route)
                popups.append(popup)

            # Closed in another order than they opened: the program goes on.
            for popup in (popups[1], popups[0], popups[2]):
                session.close(popup)
                wait_until(lambda: popup.id not in {w.id for w in session.windows_of(program)},
                           10, what="the page-opened window to close")
                self.assertIsNone(program.poll())
            time.sleep(1)
            self.assertIsNone(program.poll())
            self.assertEqual(session.windows_of(program), [window])
            session.close(window)
            self.assertEqual(program.wait(30), 0)

    def test_closing_asks_the_page_of_each_page_opened_window_first(self):
        with Session() as session:
            program, window = self.start(session)
            session.click(window, 150, 205)
            objecting = session.new_window(program, [window], what="the objecting window")
            wait_until(lambda: session.service.requests_for("/objeta"), 20, what="its page")
            time.sleep(1)
            session.click(objecting, 100, 50)
            session.type_text("Pedido sin guardar")
            session.click(window, 150, 145)
            other = session.new_window(program, [window, objecting], what="a second window")
            self.wait_for_popup_report(session, 1, "/emergente")
            everything = [window, objecting, other]

            # Closing the window itself, and then the main one: its page asks
            # each time, and staying keeps every window open.
            for closed in (objecting, window):
                session.close(closed)
                session.answer(program, everything, "Escape", what="the leave-this-page question")
                time.sleep(4)  # past the bound on a page that does not answer
                self.assertIsNone(program.poll())
                self.assertEqual({w.id for w in session.windows_of(program)},
                                 {w.id for w in everything})
            self.assertEqual(self.reports(session, "left"), [])

            # Leaving closes it, and then the main window: the program ends well.
            session.close(window)
            session.answer(program, everything, "alt+s", what="the leave-this-page question")
            self.assertEqual(program.wait(15), 0)

    def test_a_page_opened_window_has_the_keys_and_recovery_of_the_main_one(self):
        with Session() as session:
            program, window = self.start(session)
            cut = []

            def falls_twice(request):
                # A body cut short until the third attempt: the load fails.
                cut.append(request)
                if len(cut) <= 2:
                    return 200, [("Content-Type", "text/html"), ("Content-Length", "50000")], \
                        b"<!doctype html><p>"
                return html(POPUP)(request)
            session.service.routes["/cae"] = falls_twice
            session.click(window, 150, 145)
            popup = session.new_window(program, [window], what="the page-opened window")
            self.wait_for_popup_report(session, 1, "/emergente", 500)
            session.focus(popup)

            loads = len(session.service.requests_for("/emergente"))
            session.key("F5")
            self.wait_for_popup_report(session, 2, "/emergente", 500)
            self.assertEqual(len(session.service.requests_for("/emergente")), loads + 1)
            session.key("ctrl+plus")
            self.wait_for_popup_report(session, 3, "/emergente", 500 / 1.1)
            session.key("ctrl+0")
            self.wait_for_popup_report(session, 4, "/emergente", 500)
            session.click(popup, 100, 25)
            self.wait_for_popup_report(session, 5, "/segunda")
            session.focus(popup)
            session.key("alt+Left")
            self.wait_for_popup_report(session, 6, "/emergente")

            # Its web process is the opener's: both pages come back.
            for pid in wait_until(lambda: web_processes(program.pid), 10, what="the web process"):
                os.kill(pid, signal.SIGKILL)
            self.wait_for_popup_report(session, 7, "/emergente")
            wait_until(lambda: len(self.reports(session, "main")) >= 2, 20,
                       what="the main page to come back")

            # A load that fails shows our page, which retries by itself.
            session.click(popup, 100, 85)
            wait_until(lambda: shows_retry_button(popup), 20, what="our page in the window")
            self.wait_for_popup_report(session, 8, "/cae")
            self.assertIsNone(program.poll())
            self.assertEqual(len(session.windows_of(program)), 2)
            session.close(window)
            self.assertEqual(program.wait(30), 0)


if __name__ == "__main__":
    unittest.main()
