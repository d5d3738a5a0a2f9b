"""F11, Ctrl+click and the middle button in the real web view: full screen is
asked of the window manager and given back; a link of the service opens in a
second window of ours with no opener, another site's goes to the desktop, and
the page stays as it was."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import Session, reserve_origin, wait_until  # noqa: E402
from Xlib import X, Xatom  # noqa: E402
from Xlib.ext import xtest  # noqa: E402

ELSEWHERE = reserve_origin("127.0.0.2")

PAGE = f"""<!doctype html><title>enlaces</title><style>
a{{position:fixed;left:0;width:300px;height:50px;display:block;background:#ddd}}
</style><body>
<a href="/factura/7" style="top:0">factura</a>
<a href="{ELSEWHERE}/ayuda" style="top:60px">otro sitio</a>
<script>
function report(value) {{
  fetch("/report", {{method: "POST", body: JSON.stringify(value)}});
}}
addEventListener("load", () => report({{path: location.pathname, opener: !!window.opener}}));
addEventListener("pagehide", () => navigator.sendBeacon("/report", JSON.stringify({{left: 1}})));
</script></body>"""


def html(request):
    return 200, [("Content-Type", "text/html; charset=utf-8")], PAGE.encode()


class ClicksTest(unittest.TestCase):
    def test_f11_asks_for_full_screen_and_back(self):
        with Session() as session:
            session.service.page = PAGE
            program = session.start_program()
            window = session.window_of(program)
            session.service.wait_for_report("path")
            display = session.display
            state = display.intern_atom("_NET_WM_STATE")
            full = display.intern_atom("_NET_WM_STATE_FULLSCREEN")
            # There is no window manager: the test sees the requests sent to
            # one and answers them as one would, on the window's state.
            display.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
            display.sync()

            def next_request():
                def find():
                    while display.pending_events():
                        event = display.next_event()
                        if event.type == X.ClientMessage and event.client_type == state and \
                                full in event.data[1][1:3]:
                            return event
                    return None
                event = wait_until(find, 10, what="a full-screen request")
                self.assertEqual(event.window.id, window.id)
                return event.data[1][0]  # 1 add, 0 remove

            session.focus(window)
            for expected in (1, 0, 1):
                session.key("F11")
                self.assertEqual(next_request(), expected)
                window.change_property(state, Xatom.ATOM, 32, [full] if expected else [])
                display.sync()
                time.sleep(0.5)
            session.close(window)
            self.assertEqual(program.wait(30), 0)

    def test_ctrl_click_and_middle_click_open_links_beside_the_page(self):
        with Session(with_handlers=True) as session:
            session.service.page = PAGE
            session.service.routes["/factura/7"] = html
            program = session.start_program()
            window = session.window_of(program)
            self.assertEqual(session.service.wait_for_report("path"), {"path": "/", "opener": False})
            time.sleep(0.5)
            control = session.keycode("Control_L")

            def ctrl_click(y):
                xtest.fake_input(session.display, X.KeyPress, control)
                session.click(window, 150, y)
                xtest.fake_input(session.display, X.KeyRelease, control)
                session.display.sync()

            clicks = (lambda: ctrl_click(25), lambda: session.click(window, 150, 25, button=2))
            for count, click in enumerate(clicks, start=1):
                click()
                wait_until(lambda: len(session.service.requests_for("/factura/7")) == count, 20,
                           what=f"second window {count} to load the invoice")
                others = wait_until(lambda: len(session.windows_of(program)) == count + 1 and
                                    [w for w in session.windows_of(program) if w != window], 20,
                                    what=f"second window {count}")
                for other in others:
                    self.assertEqual(session.title(other), "Vidrana")
            def invoices():
                with session.service.lock:
                    return [r for r in session.service.reports if r.get("path") == "/factura/7"]
            wait_until(lambda: len(invoices()) == 2, 20, what="both second windows' pages")
            self.assertEqual(invoices(), [{"path": "/factura/7", "opener": False}] * 2)

            expected = [f"{ELSEWHERE}/ayuda"] * 2
            ctrl_click(85)
            wait_until(lambda: len(session.opened()) == 1, 20, what="the first hand-out")
            session.click(window, 150, 85, button=2)
            wait_until(lambda: len(session.opened()) == 2, 20, what="the second hand-out")
            self.assertEqual(session.opened(), expected)

            # The page itself never moved.
            time.sleep(1)
            self.assertEqual(len(session.service.requests_for("/")), 1)
            self.assertEqual([r for r in session.service.reports if "left" in r], [])
            self.assertEqual(len(session.windows_of(program)), 3)

            # The second windows are ours but secondary: closing one leaves the
            # program running; closing the main window ends it.
            session.close([w for w in session.windows_of(program) if w != window][0])
            wait_until(lambda: len(session.windows_of(program)) == 2, 10,
                       what="a second window to close")
            time.sleep(0.5)
            self.assertEqual(program.poll(), None)
            session.close(window)
            self.assertEqual(program.wait(30), 0)


if __name__ == "__main__":
    unittest.main()
