"""Signing in and paying through other sites: their pop-ups and frames stay
with the page, a window names the site whose page it shows, and the main
window has a way home from a portal that does not send the user back."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import ORIGIN, MockService, Session, reserve_origin, wait_until  # noqa: E402

# Other origins on loopback: a sign-in provider, a payment site, its bank
# and a hotel network's portal.
PROVIDER = reserve_origin("127.0.0.2")
PAYMENT = reserve_origin("127.0.0.3")
BANK = reserve_origin("127.0.0.4")
PORTAL = reserve_origin("127.0.0.5")
# Nothing listens here (the port is held, never served): a third site's
# link only reaches the desktop.
ELSEWHERE = reserve_origin("127.0.0.6")

# The page's height now and whenever a bar above it comes or goes, given to
# `send`. Each frame looks: the engine fires no resize event for a change made
# before the page's first layout, as when a bar shows or goes as it commits.
HEIGHTS = """function heights(key, send) {
  let last;
  const look = () => {
    if (innerHeight !== last) { last = innerHeight; send({[key]: innerHeight}); }
    requestAnimationFrame(look);
  };
  look();
}"""

# Pages on other sites report to the service with a beacon, which needs no
# permission of the service's.
REPORT = f"""<script>
function report(value) {{
  navigator.sendBeacon("{ORIGIN}/report", JSON.stringify(value));
}}
{HEIGHTS}
</script>"""

BUTTONS = "button,a{position:fixed;left:0;width:300px;height:50px;display:block;border:0}"

MAIN = f"""<!doctype html><title>principal</title><style>{BUTTONS}</style>{REPORT}<body>
<button style="top:0" onclick="track(window.open('{PROVIDER}/authorize?state=7', 'login',
  'width=480,height=640'))">Entrar con proveedor</button>
<button style="top:60px" onclick="track(window.open('{PROVIDER}/consent', 'login2',
  'width=480,height=640'))">Entrar por redirección</button>
<button style="top:120px" onclick="track(window.open('{PAYMENT}/checkout', 'pago',
  'width=500,height=600'))">Pagar</button>
<a style="top:180px" href="{PAYMENT}/condiciones" target="_blank">condiciones</a>
<script>
let opened = [];
function track(popup) {{
  opened.push(popup);
  report({{opened: popup === null ? "null" : "window"}});
}}
addEventListener("message", (event) => {{
  const popup = opened[opened.length - 1];
  report({{message: event.data, from: event.origin, source_is_popup: event.source === popup}});
  // The pop-up closes itself after its message: the opener sees it closed.
  const waited = setInterval(() => {{
    if (popup.closed) {{ clearInterval(waited); report({{closed: event.data}}); }}
  }}, 50);
}});
report({{main: innerHeight, unasked: String(window.open("{PROVIDER}/sin-clic"))}});
</script></body>"""

# The provider signs the user in and answers the opener with postMessage.
AUTHORIZE = f"""<!doctype html><title>proveedor</title>{REPORT}<body><script>
heights("provider", report);
report({{has_opener: !!window.opener}});
window.opener.postMessage("codigo-7", "{ORIGIN}");
setTimeout(() => window.close(), 1000);
</script></body>"""

# Or asks for consent with a form, and redirects back to the service.
CONSENT = f"""<!doctype html><title>consentimiento</title><style>{BUTTONS}</style>{REPORT}
<body><form method="post" action="/approve">
<button style="top:100px" type="submit">Aceptar</button></form>
<script>heights("consent", report);</script></body>"""

CALLBACK = f"""<!doctype html><title>vuelta</title><body><script>{HEIGHTS}
const send = (value) => fetch("/report", {{method: "POST", body: JSON.stringify(value)}});
send({{callback: location.search, callback_opener: !!window.opener}});
heights("callback_height", send);
window.opener.postMessage("sesion", location.origin);
setTimeout(() => window.close(), 1000);
</script></body>"""

CHECKOUT = f"""<!doctype html><title>pago</title><style>{BUTTONS}</style>{REPORT}<body>
<a style="top:100px" href="/tarjeta">tarjeta</a>
<a style="top:160px" href="{ELSEWHERE}/ayuda">ayuda</a>
<script>heights("checkout", report);</script></body>"""

CARD = f"""<!doctype html><title>tarjeta</title><style>{BUTTONS}</style>{REPORT}<body>
<button style="top:100px" onclick="window.opener.postMessage('pagado', '*');
  setTimeout(() => window.close(), 300)">Pagar</button>
<script>heights("card", report);</script></body>"""


def page(body):
    return lambda request: (200, [("Content-Type", "text/html; charset=utf-8")], body.encode())


def redirect(location):
    return lambda request: (303, [("Location", location)], b"")


def bar_height(session, key, full):
    """How much room the bar takes from the page that reports `key`: waits for
    the page to report a height less than `full`."""
    def shrunk():
        found = [r[key] for r in session.service.reports
                 if isinstance(r, dict) and key in r and r[key] < full]
        return found[-1] if found else None
    return full - wait_until(shrunk, 10, what=f"the bar above '{key}'")


class OtherSitesTest(unittest.TestCase):
    def site(self, session, origin):
        service = MockService(origin)
        session.callback(service.stop)
        return service

    def reports(self, session, key):
        return [r for r in session.service.reports if isinstance(r, dict) and key in r]

    def popup_of(self, session, program, window, what):
        popup = session.new_window(program, [window], what=what)
        time.sleep(0.5)
        return popup

    def wait_closed(self, session, program, window, what):
        wait_until(lambda: session.windows_of(program) == [window], 10, what=what)

    def test_sign_in_and_payment_pop_ups_on_other_sites(self):
        with Session(with_handlers=True) as session:
            provider = self.site(session, PROVIDER)
            payment = self.site(session, PAYMENT)
            provider.routes["/authorize"] = page(AUTHORIZE)
            provider.routes["/consent"] = page(CONSENT)
            provider.routes["/approve"] = redirect(f"{ORIGIN}/callback?code=9")
            payment.routes["/checkout"] = page(CHECKOUT)
            payment.routes["/tarjeta"] = page(CARD)
            session.service.routes["/callback"] = page(CALLBACK)
            session.service.page = MAIN
            program = session.start_program()
            window = session.window_of(program)
            loaded = session.service.wait_for_report("main")
            # Without a press, a pop-up is refused.
            self.assertEqual(loaded["unasked"], "null")
            self.assertEqual(provider.requests_for("/sin-clic"), [])
            time.sleep(0.5)

            # Sign-in by postMessage: the provider's pop-up is a window of
            # ours, the size asked, whose opener hears it and sees it close.
            session.click(window, 150, 25)
            popup = session.new_window(program, [window], what="the provider's pop-up")
            self.assertEqual(session.geometry(popup)[2:], (480, 640))
            self.assertEqual(session.service.wait_for_report("opened")["opened"], "window")
            self.assertEqual(session.service.wait_for_report("message"),
                             {"message": "codigo-7", "from": PROVIDER, "source_is_popup": True})
            self.assertEqual(session.service.wait_for_report("closed")["closed"], "codigo-7")
            self.wait_closed(session, program, window, "the provider's pop-up to close")
            self.assertTrue(session.service.wait_for_report("has_opener")["has_opener"])
            # Another site's page: the bar that names it takes room from the page.
            self.assertGreater(bar_height(session, "provider", 640), 0)
            self.assertEqual(session.opened(), [])

            # Sign-in by a form and a redirect back to the service, in the pop-up.
            session.click(window, 150, 85)
            popup = self.popup_of(session, program, window, "the consent pop-up")
            session.click(popup, 150, bar_height(session, "consent", 640) + 125)
            back = session.service.wait_for_report("callback")
            self.assertEqual(back["callback"], "?code=9")
            self.assertTrue(back["callback_opener"])
            # The service's own page: no bar.
            wait_until(lambda: [r for r in self.reports(session, "callback_height")
                                if r["callback_height"] == 640], 10, what="the bar to go")
            wait_until(lambda: [r for r in self.reports(session, "message")
                                if r["message"] == "sesion"], 10, what="the session message")
            self.wait_closed(session, program, window, "the consent pop-up to close")
            self.assertEqual(len(provider.requests_for("/approve")), 1)

            # A payment pop-up: a link to its own site stays in it, one to a
            # third site goes to the desktop; its result reaches the opener.
            session.click(window, 150, 145)
            popup = self.popup_of(session, program, window, "the payment pop-up")
            bar = bar_height(session, "checkout", 600)
            session.click(popup, 150, bar + 185)
            wait_until(lambda: session.opened() == [f"{ELSEWHERE}/ayuda"], 10,
                       what="the third site's link to reach the desktop")
            session.click(popup, 150, bar + 125)
            self.assertEqual(bar_height(session, "card", 600), bar)
            session.click(popup, 150, bar + 125)
            wait_until(lambda: [r for r in self.reports(session, "closed")
                                if r["closed"] == "pagado"], 10, what="the payment to close")
            paid = [r for r in self.reports(session, "message") if r["message"] == "pagado"]
            self.assertEqual(paid, [{"message": "pagado", "from": PAYMENT,
                                     "source_is_popup": True}])
            self.wait_closed(session, program, window, "the payment pop-up to close")

            # A link to another site in a new window goes to the desktop.
            session.click(window, 150, 205)
            wait_until(lambda: len(session.opened()) == 2, 10, what="the link to the desktop")
            self.assertEqual(session.opened()[1], f"{PAYMENT}/condiciones")
            time.sleep(0.5)
            self.assertEqual(session.windows_of(program), [window])
            self.assertEqual(payment.requests_for("/condiciones"), [])

            # Through it all the main window stayed on the service, named so.
            self.assertEqual(session.title(window), "Vidrana")
            self.assertEqual(len(session.service.requests_for("/")), 1)
            self.assertIsNone(program.poll())
            session.close(window)
            self.assertEqual(program.wait(30), 0)


CHECKOUT_WITH_FRAME = f"""<!doctype html><title>pago</title><style>{BUTTONS}</style><body>
<iframe src="{PAYMENT}/frame" style="position:fixed;top:100px;left:0;width:400px;height:300px;
  border:0"></iframe>
<a style="top:450px" href="/wifi">wifi</a>
<script>{HEIGHTS}
heights("main", (value) => fetch("/report", {{method: "POST", body: JSON.stringify(value)}}));
</script></body>"""

PAYMENT_FRAME = f"""<!doctype html><style>{BUTTONS}</style>{REPORT}<body style="margin:0">
<a style="top:0" href="{BANK}/reto">reenviar el código</a>
<script>report({{frame: location.href}});</script></body>"""

BANK_CHALLENGE = f"""<!doctype html>{REPORT}<body><script>
report({{bank: location.href, bank_in_frame: window.top !== window}});
</script></body>"""

PORTAL_LOGIN = f"""<!doctype html><title>portal</title><style>{BUTTONS}</style>{REPORT}<body>
<form method="post" action="/aceptar"><button style="top:100px">Aceptar</button></form>
<script>heights("portal", report);</script></body>"""

PORTAL_DONE = f"""<!doctype html><title>portal</title>{REPORT}<body><p>Conectado</p>
<script>heights("connected", report);</script></body>"""


class FramesAndWayHomeTest(unittest.TestCase):
    def test_a_frames_link_stays_in_it_and_a_portal_shows_its_host_and_a_way_home(self):
        with Session(with_handlers=True) as session:
            servers = {}
            for origin in (PAYMENT, BANK, PORTAL):
                servers[origin] = MockService(origin)
                session.callback(servers[origin].stop)
            servers[PAYMENT].routes["/frame"] = page(PAYMENT_FRAME)
            servers[BANK].routes["/reto"] = page(BANK_CHALLENGE)
            servers[PORTAL].routes["/login"] = page(PORTAL_LOGIN)
            servers[PORTAL].routes["/aceptar"] = page(PORTAL_DONE)
            session.service.page = CHECKOUT_WITH_FRAME
            session.service.routes["/wifi"] = redirect(f"{PORTAL}/login")
            program = session.start_program()
            window = session.window_of(program)
            full = session.service.wait_for_report("main")["main"]
            _, _, width, height = session.geometry(window)
            self.assertEqual(full, height)
            session.service.wait_for_report("frame")
            time.sleep(0.5)

            # The bank's page, another site still, loads in the payment frame.
            session.click(window, 150, 125)
            challenge = session.service.wait_for_report("bank")
            self.assertEqual(challenge, {"bank": f"{BANK}/reto", "bank_in_frame": True})
            time.sleep(0.5)
            self.assertEqual(session.opened(), [])
            self.assertEqual(len(session.service.requests_for("/")), 1)

            # The network's portal takes the main window: its host shows,
            # and nothing sends the user back but the bar's button.
            session.click(window, 150, 475)
            bar = bar_height(session, "portal", height)
            session.click(window, 150, bar + 125)
            self.assertEqual(bar_height(session, "connected", height), bar)
            self.assertEqual(session.title(window), "Vidrana")
            time.sleep(0.5)
            # "Volver a Vidrana" sits at the bar's end.
            session.click(window, width - 30, bar // 2)
            wait_until(lambda: len(session.service.requests_for("/")) == 2 and
                       self.main_reports(session)[-1] == full, 20,
                       what="the service's page again, with no bar")
            self.assertEqual(session.opened(), [])
            self.assertIsNone(program.poll())
            session.close(window)
            self.assertEqual(program.wait(30), 0)

    def main_reports(self, session):
        return [r["main"] for r in session.service.reports if isinstance(r, dict) and "main" in r]


if __name__ == "__main__":
    unittest.main()
