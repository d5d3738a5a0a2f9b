"""What a page reaches beyond its window follows the user's clicks: hand-outs to
other applications, questions, downloads and windows; and a page cannot make
the program reload it in a loop or leave it on a gateway's error."""
import http.server
import os
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import Session, wait_until  # noqa: E402
from test_recovery import shows_retry_button  # noqa: E402

# A second loopback origin for the cross-origin frame.
FRAME_HOST = "127.0.0.2"


class FrameServer:
    """Another site: `pages` maps a path to an HTML body; `redirects` maps a
    path to the address it redirects to."""

    def __init__(self):
        self.pages = {}
        self.redirects = {}
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                path = self.path.split("?", 1)[0]
                if path in server.redirects:
                    self.send_response(302)
                    self.send_header("Location", server.redirects[path])
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                body = server.pages.get(path, "").encode()
                self.send_response(200 if path in server.pages else 404)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

        self.httpd = http.server.ThreadingHTTPServer((FRAME_HOST, 0), Handler)
        self.httpd.daemon_threads = True
        self.origin = f"http://{FRAME_HOST}:{self.httpd.server_address[1]}"
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def html(body):
    return lambda request: (200, [("Content-Type", "text/html; charset=utf-8")], body.encode())


REPORT = """function report(value) {
  fetch("/report", {method: "POST", body: JSON.stringify(value)});
}
report({loaded: performance.now()});"""

# Script navigations without a click, again and again.
FLOOD = """<script>
let n = 0;
const timer = setInterval(() => {
  location.href = n % 2 ? "mailto:ventas@example.org?n=" + n : "tel:+3491" + n;
  if (++n >= 20) clearInterval(timer);
}, 100);
</script>"""

UNKNOWN_FLOOD = """<script>
let n = 0;
const timer = setInterval(() => {
  location.href = "zoommtg://join?id=" + n;
  if (++n >= 10) clearInterval(timer);
}, 100);
</script>"""


def page_with(frame_origin):
    return f"""<!doctype html><title>limites</title><style>
button{{position:fixed;left:0;width:300px;height:50px}}
iframe{{position:fixed;left:400px;top:0;width:300px;height:200px}}
</style><body>
<button style="top:0" onclick="for (let i = 0; i < 5; i++)
  location.href = 'mailto:ventas@example.org?click=' + i">correo</button>
<button style="top:60px" onclick="for (let i = 0; i < 5; i++)
  window.open('http://127.0.0.3:9/fuera' + i)">fuera</button>
<button style="top:120px" onclick="for (let i = 0; i < 5; i++)
  window.open('/emergente?' + i, 'w' + i, 'width=400,height=300')">emergentes</button>
<button style="top:180px" onclick="for (let i = 0; i < 3; i++)
  location.href = 'zoommtg://join?id=click' + i">otra aplicación</button>
<button style="top:240px" onclick="document.body.insertAdjacentHTML('beforeend',
  '<iframe src=&quot;{frame_origin}/flood&quot;></iframe>')">marco</button>
<script>{REPORT}</script></body>"""


class PageLimitsTest(unittest.TestCase):
    def start(self, session, page):
        session.service.page = page
        program = session.start_program()
        window = session.window_of(program)
        session.service.wait_for_report("loaded")
        time.sleep(0.5)
        return program, window

    def test_hand_outs_and_questions_need_a_click_and_a_click_gives_one(self):
        with Session(with_handlers=True) as session:
            frames = FrameServer()
            session.callback(frames.stop)
            frames.pages["/flood"] = FLOOD
            session.service.routes["/emergente"] = html("<!doctype html><title>e</title>")
            program, window = self.start(session, page_with(frames.origin) + FLOOD)
            # The top page's and a cross-origin frame's script navigations.
            session.click(window, 150, 265)
            time.sleep(4)
            self.assertEqual(session.opened(), [])
            session.service.page = page_with(frames.origin) + UNKNOWN_FLOOD
            session.key("F5")
            time.sleep(2.5)
            self.assertEqual(session.windows_of(program), [window], "no question without a click")

            # One click: one hand-out, one window, one question.
            session.click(window, 150, 25)
            wait_until(lambda: session.opened(), 10, what="the click's mail link")
            time.sleep(1.5)
            # Each assignment replaces the one before: the page's last one goes.
            self.assertEqual(len(session.opened()), 1, session.opened())
            self.assertTrue(session.opened()[0].startswith("mailto:ventas@example.org?click="))
            # Pop-ups, on another site (a window of ours too) or on the service.
            for y in (85, 145):
                session.click(window, 150, y)
                popups = wait_until(lambda: [w for w in session.windows_of(program)
                                             if w != window], 10, what="the click's pop-up")
                time.sleep(1.5)
                self.assertEqual(len(session.windows_of(program)), 2, y)
                session.close(popups[0])
                wait_until(lambda: session.windows_of(program) == [window], 10,
                           what="it to close")
            session.click(window, 150, 205)
            question = wait_until(lambda: [w for w in session.windows_of(program) if w != window],
                                  10, what="the question")
            time.sleep(1.5)
            self.assertEqual(len(session.windows_of(program)), 2, "never two questions")
            session.focus(question[0])
            session.key("Escape")
            wait_until(lambda: session.windows_of(program) == [window], 10, what="no question")
            self.assertEqual(len(session.opened()), 1)
            self.assertIsNone(program.poll())
            session.close(window)
            self.assertEqual(program.wait(30), 0)

    def test_a_burst_of_automatic_downloads_asks_and_is_told_once(self):
        with Session(with_recorder=True) as session:
            for i in range(20):
                session.service.routes[f"/hoja{i}"] = lambda request: (
                    200, [("Content-Type", "application/octet-stream"),
                          ("Content-Disposition", 'attachment; filename="hoja.bin"')], b"x" * 1000)
            burst = """<script>
            for (let i = 0; i < 20; i++) {
              const frame = document.createElement("iframe");
              frame.src = "/hoja" + i;
              document.body.appendChild(frame);
            }</script>"""
            # The user looks elsewhere while the files come: an active window
            # shows results in its bar rather than in a notification.
            session.point_away()
            program, window = self.start(session, f"<!doctype html><body><script>{REPORT}</script>"
                                         + burst)
            downloads = os.path.join(session.home, "Downloads")
            question = wait_until(lambda: [w for w in session.windows_of(program) if w != window],
                                  20, what="the question about several files")
            time.sleep(1)
            self.assertEqual(len([n for n in os.listdir(downloads) if not n.startswith(".")]), 1)
            session.focus(question[0])
            session.key("Escape")  # refused
            session.point_away()
            wait_until(lambda: session.windows_of(program) == [window], 10, what="no question")
            time.sleep(4)
            self.assertEqual(len(os.listdir(downloads)), 1, os.listdir(downloads))
            calls = session.recorder.calls()
            self.assertEqual(len(calls), 1, calls)
            session.close(window)
            self.assertEqual(program.wait(30), 0)

    def test_a_frame_that_keeps_ending_the_web_process_stops_being_reloaded(self):
        # The engine ends the web process when a frame is redirected to a
        # file: address, before anything of ours is asked about the redirect.
        with Session() as session:
            frames = FrameServer()
            session.callback(frames.stop)
            frames.redirects["/archivo"] = "file:///etc/hosts"
            program, window = self.start(
                session, f"""<!doctype html><body><iframe src="{frames.origin}/archivo"></iframe>
                <script>{REPORT}</script></body>""")
            wait_until(lambda: shows_retry_button(window), 30, what="our page after the crashes")
            loads = len([r for r in session.service.reports if "loaded" in r])
            self.assertLessEqual(loads, 3, session.service.reports)
            time.sleep(8)
            self.assertEqual(len([r for r in session.service.reports if "loaded" in r]), loads)
            self.assertTrue(shows_retry_button(window))
            self.assertIsNone(program.poll())
            session.close(window)
            self.assertEqual(program.wait(30), 0)

    def test_a_gateway_error_is_retried_and_the_page_that_comes_stays(self):
        with Session() as session:
            answers = []

            def top(request):
                answers.append(time.monotonic())
                if len(answers) <= 2:
                    return 502, [("Content-Type", "text/html")], b"<title>pasarela</title>502"
                return 200, [("Content-Type", "text/html; charset=utf-8")], \
                    f"<!doctype html><script>{REPORT}</script>".encode()
            session.service.routes["/"] = top
            program = session.start_program()
            window = session.window_of(program)
            session.service.wait_for_report("loaded", timeout=30)
            time.sleep(5)  # well past the next retry
            self.assertEqual(len(answers), 3)
            session.close(window)
            self.assertEqual(program.wait(30), 0)


if __name__ == "__main__":
    unittest.main()
