"""No dead ends: a service that was down at start, and a web process that
died, bring the page back with no user action."""
import http.server
import os
import signal
import ssl
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import MockService, Session, descendants, process_table, wait_until  # noqa: E402
from Xlib import X  # noqa: E402

PAGE = """<!doctype html><title>vidrana</title><body><script>
fetch("/report", {method: "POST", body: JSON.stringify({loaded: performance.now()})});
</script></body>"""


# The retry button of our own page in place of the engine's error page.
RETRY_BUTTON_BGRX = bytes([0xbf, 0x5f, 0x1f])


def shows_retry_button(window):
    geometry = window.get_geometry()
    image = window.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xffffffff)
    return RETRY_BUTTON_BGRX + b"\x00" in image.data or RETRY_BUTTON_BGRX + b"\xff" in image.data


def web_processes(program):
    """The program's own web content processes."""
    table = process_table()
    return [pid for pid in descendants(program, table)
            if table[pid][0].startswith("WebKitWebProces")]


class UntrustedServer:
    """HTTPS on loopback with a certificate from a throw-away authority that
    nothing trusts; counts the requests that get through."""

    def __init__(self, directory):
        subprocess.run(["sh", os.path.join(HERE, "..", "support", "make_test_ca.sh"), directory],
                       check=True)
        self.requests = []
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                server.requests.append(self.path)
                self.send_response(200)
                self.send_header("Content-Length", "0")
                self.end_headers()

        class Quiet(http.server.ThreadingHTTPServer):
            def handle_error(self, request, client_address):
                pass  # refused handshakes are the point

        self.directory = directory
        self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.present("server.pem")
        self.httpd = Quiet(("127.0.0.1", 0), Handler)
        self.httpd.socket = self.context.wrap_socket(self.httpd.socket, server_side=True)
        self.httpd.daemon_threads = True
        self.port = self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def present(self, certificate):
        """The certificate the next handshakes get."""
        self.context.load_cert_chain(os.path.join(self.directory, certificate),
                                     os.path.join(self.directory, "server.key"))

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


HERE = os.path.dirname(os.path.abspath(__file__))


def page_text(session, window):
    """The text of the page the window shows, as the user would copy it."""
    session.focus(window)
    session.key("ctrl+a")
    session.key("ctrl+c")
    return subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=session.environment(),
                          capture_output=True, timeout=10).stdout.decode(errors="replace")


class RecoveryTest(unittest.TestCase):
    def test_service_down_at_start_loads_by_itself_once_it_is_up(self):
        with Session(with_service=False) as session:
            program = session.start_program()
            window = session.window_of(program)
            # Several attempts meet a closed port; our page is drawn in the
            # meantime (slowly on a loaded machine).
            time.sleep(4)
            wait_until(lambda: shows_retry_button(window), 20, what="our page with its button")
            service = MockService()
            session.callback(service.stop)
            service.page = PAGE
            came_up = time.monotonic()
            service.wait_for_report("loaded", timeout=30)
            self.assertLess(time.monotonic() - came_up, 20)
            session.close(window)
            self.assertEqual(program.wait(30), 0)

    def test_a_certificate_that_does_not_verify_is_never_bypassed(self):
        with Session() as session:
            tls = UntrustedServer(session.directory)
            session.callback(tls.stop)
            # A script navigation, as a sign-in flow through another site makes.
            session.service.page = f"""<!doctype html><body><button
              style="position:fixed;inset:0" onclick="location.href =
              'https://127.0.0.1:{tls.port}/pago'">pagar</button></body>"""
            program = session.start_program()
            window = session.window_of(program)
            wait_until(lambda: session.service.requests_for("/"), 30, what="the page")
            time.sleep(1)
            session.click(window, 300, 300)
            wait_until(lambda: shows_retry_button(window), 20, what="our page in its place")
            # Our page says why: an issuer this computer does not know, which
            # is also what a network that intercepts connections shows.
            text = wait_until(lambda: "no reconoce" in (t := page_text(session, window)) and t,
                              10, what="the reason on our page")
            self.assertIn("prueba con otra red", text)
            self.assertIn("automáticamente", text)
            # Its retries go on, and meet a certificate out of date.
            tls.present("expired.pem")
            text = wait_until(lambda: "caducado" in (t := page_text(session, window)) and t,
                              20, interval=0.5, what="the retry's reason on our page")
            self.assertIn("la fecha y la hora de este equipo", text)
            self.assertEqual(tls.requests, [])
            self.assertTrue(shows_retry_button(window))
            session.close(window)
            self.assertEqual(program.wait(30), 0)

    def test_a_killed_web_process_brings_the_page_back(self):
        with Session() as session:
            session.service.page = PAGE
            program = session.start_program()
            window = session.window_of(program)
            session.service.wait_for_report("loaded")
            processes = wait_until(lambda: web_processes(program.pid), 10,
                                   what="the web process")
            for pid in processes:
                os.kill(pid, signal.SIGKILL)
            wait_until(lambda: len([r for r in session.service.reports if "loaded" in r]) >= 2,
                       20, what="the page to come back")
            self.assertIsNone(program.poll())
            session.close(window)
            self.assertEqual(program.wait(30), 0)


if __name__ == "__main__":
    unittest.main()
