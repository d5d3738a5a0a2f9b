"""The bridge for content that the permission check lets through: only local
content in the window "main" gets past it, and then the handler's answer or
error reaches the page. The shipped program never shows local content, so a
driver loads a page under a chosen address in a real web view."""
import http.server
import json
import os
import subprocess
import sys
import threading
import time
import unittest
from urllib.parse import quote

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from harness import Xvfb  # noqa: E402

DRIVER = os.environ.get("VIDRANA_BRIDGE_DRIVER", "")
PROBE_PAGE = os.path.join(HERE, "bridge_probe_page.html")
ESCAPE_PAGE = os.path.join(HERE, "bridge_escape_page.html")
PROVISIONAL_PAGE = os.path.join(HERE, "bridge_provisional_page.html")


class SlowServer:
    """Answers every request after a delay, on an ephemeral loopback port, and
    notes when each request arrived."""

    def __init__(self, delay):
        self.arrivals = []
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                server.arrivals.append((self.path, time.monotonic()))
                time.sleep(delay)
                body = b"<!doctype html><title>slow</title>"
                try:
                    self.send_response(200)
                    self.send_header("Content-Type", "text/html")
                    self.send_header("Content-Length", str(len(body)))
                    self.end_headers()
                    self.wfile.write(body)
                except OSError:
                    pass  # the driver has already gone

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        self.port = self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()
LOCAL = "vidrana-app://localhost/index.html"


def refusal(command):
    return {"settled": "rejected", "type": "string",
            "reason": f"Command {command} not allowed by ACL"}


def rejected(text):
    return {"settled": "rejected", "type": "string", "reason": text}


class LocalContentTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xvfb = Xvfb()

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.stop()

    def report(self, window_label, base_uri, page=PROBE_PAGE, remote_grant=True):
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": self.xvfb.name,
               "HOME": os.environ.get("HOME", "/tmp"), "WEBKIT_DISABLE_COMPOSITING_MODE": "1",
               "LANG": "C.UTF-8"}
        extra = [] if remote_grant else ["--no-remote-grant"]
        done = subprocess.run([DRIVER, window_label, base_uri, page, *extra], env=env,
                              capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        report = json.loads(done.stdout.strip().splitlines()[-1])
        self.assertNotIn("failure", report)
        return report

    def test_local_content_in_main_reaches_the_handlers(self):
        r = self.report("main", LOCAL)
        self.assertEqual(r["uri"], LOCAL)
        self.assertEqual(r["echo"], {"settled": "resolved", "value": {
            "operation": "echo", "arguments": {"a": 1, "text": "ñ", "list": [True, None]}}})
        self.assertEqual(r["echo_without_arguments"],
                         {"settled": "resolved", "value": {"operation": "echo", "arguments": {}}})
        self.assertEqual(r["failing_handler"], rejected("probe failed on purpose"))
        self.assertEqual(r["garbage_answer"], rejected("the command's answer is not valid JSON"))
        self.assertEqual(r["granted_without_handler"],
                         rejected("Command plugin:window|title has no handler"))
        self.assertEqual(r["not_granted"], refusal("plugin:probe|not_granted"))
        self.assertEqual(r["notification"], refusal("plugin:notification|notify"))
        self.assertEqual(r["lone_surrogate"], refusal("plugin:probe|echo\ufffd"))
        self.assertEqual(r["uncloneable_arguments"]["settled"], "rejected")
        self.assertEqual(r["uncloneable_arguments"]["type"], "string")
        self.assertEqual(r["concurrent"], list(range(20)))
        # The relay answers the top document, never a frame of another origin.
        self.assertEqual(r["posted_answers"], [{"id": "top-control", "ok": True}])

    def test_local_content_in_another_window_is_refused(self):
        r = self.report("settings", LOCAL)
        for key, command in [("echo", "plugin:probe|echo"),
                             ("granted_without_handler", "plugin:window|title"),
                             ("failing_handler", "plugin:probe|fails")]:
            self.assertEqual(r[key], refusal(command), key)

    def test_remote_and_look_alike_content_in_main_is_refused(self):
        for base in ["http://127.0.0.1:9/", "vidrana-app://localhost.example.org/",
                     "vidrana-app://localhost:8080/"]:
            with self.subTest(base=base):
                r = self.report("main", base)
                self.assertEqual(r["echo"], refusal("plugin:probe|echo"))
                self.assertEqual(r["granted_without_handler"], refusal("plugin:window|title"))
                self.assertEqual(r["posted_answers"], [{"id": "top-control", "ok": False}])

    def test_with_nothing_open_to_remote_content_only_local_pages_get_the_relay(self):
        r = self.report("main", LOCAL, remote_grant=False)
        self.assertEqual(r["echo"]["settled"], "resolved")
        self.assertEqual(r["posted_answers"], [{"id": "top-control", "ok": True}])
        r = self.report("main", "http://127.0.0.1:9/granted/page.html", remote_grant=False)
        self.assertEqual(r["echo"], refusal("plugin:probe|echo"))
        self.assertEqual(r["lone_surrogate"], refusal("plugin:probe|echo\ufffd"))
        # Refused in the page, in the native check's words; nothing relays
        # what is posted past the bridge.
        self.assertEqual(r["not_granted"], refusal("plugin:probe|not_granted"))
        self.assertEqual(r["posted_answers"], [])

    def test_navigating_to_the_unserved_local_origin_does_not_make_content_local(self):
        # The load fails; the engine's error page would sit under the local
        # origin's URI. The remote page stays, and stays refused.
        r = self.report("main", "http://127.0.0.1:9/", ESCAPE_PAGE)
        self.assertEqual(r["uri"], "http://127.0.0.1:9/")
        self.assertEqual(r["echo"], refusal("plugin:probe|echo"))

    def test_remote_grant_serves_matching_remote_content(self):
        r = self.report("main", "http://127.0.0.1:9/granted/page.html")
        self.assertEqual(r["echo"], {"settled": "resolved", "value": {
            "operation": "echo", "arguments": {"a": 1, "text": "ñ", "list": [True, None]}}})
        self.assertEqual(r["failing_handler"], refusal("plugin:probe|fails"))
        self.assertEqual(r["posted_answers"], [{"id": "top-control", "ok": True}])

    def test_a_load_in_progress_does_not_lend_its_address_to_the_shown_document(self):
        server = SlowServer(delay=6)
        try:
            target = f"http://127.0.0.1:{server.port}/granted/slow"
            r = self.report("main", "http://127.0.0.1:9/other/#" + quote(target, safe=""),
                            PROVISIONAL_PAGE)
            self.assertEqual([path for path, _ in server.arrivals], ["/granted/slow"],
                             "the navigation must be under way when the page asks")
            self.assertEqual(r["echo"], refusal("plugin:probe|echo"))
        finally:
            server.stop()


if __name__ == "__main__":
    unittest.main()
