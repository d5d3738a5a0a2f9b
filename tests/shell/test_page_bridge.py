"""The page's view of the desktop, in the real web view of the test build under
Xvfb: the Notification replacement and the command bridge, refused for the
hosted page, and unreachable from frames."""
import os
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from harness import Session, stderr_of  # noqa: E402


def fixture(name):
    with open(os.path.join(HERE, name), encoding="utf-8") as f:
        return f.read()


def html_route(text):
    body = text.encode()
    return lambda request: (200, [("Content-Type", "text/html; charset=utf-8")], body)


def refusal(command):
    return f"Command {command} not allowed by ACL"


def rejected_with(command):
    return {"settled": "rejected", "type": "string", "reason": refusal(command)}


class PageBridgeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = Session(with_recorder=True)
        cls.program = None
        try:
            # Entering can fail half-way (the mock's port taken, say); closing
            # then still stops whatever had started, which would otherwise
            # keep the test's output open and the test running.
            cls.session.__enter__()
            service = cls.session.service
            service.page = fixture("bridge_checks.html")
            service.routes["/bridge-frame"] = html_route(fixture("bridge_frame.html"))
            service.routes["/bridge-cross-frame"] = html_route(fixture("bridge_cross_frame.html"))
            cls.program = cls.session.start_program()
            cls.results = service.wait_for_report("bridge_checks", timeout=90)["bridge_checks"]
            # Give any request that slipped through time to reach the bus.
            time.sleep(2)
            cls.notify_calls = cls.session.recorder.calls()
        except BaseException:
            if cls.program is not None:
                print(stderr_of(cls.program), file=sys.stderr)
            cls.session.__exit__(None, None, None)
            raise

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)

    def test_page_ran_every_check(self):
        self.assertEqual(self.results["failures"], [])
        self.assertIsNone(self.program.poll(), "the program must still be running")

    def test_notification_permission_stays_default(self):
        r = self.results
        self.assertTrue(r["replaced"], "Notification must be the page script's replacement")
        self.assertEqual(r["permission_at_load"], "default")
        self.assertEqual(r["permission_after_request"], "default")
        self.assertEqual(r["permission_at_end"], "default")
        self.assertEqual(r["permission_descriptor"],
                         {"enumerable": True, "has_get": True, "has_set": True,
                          "has_value": False})
        self.assertEqual(r["static_members"], ["permission", "requestPermission"])
        self.assertEqual(r["prototype_members"], ["constructor"])

    def test_request_permission_rejects_with_the_refusal_text(self):
        self.assertEqual(self.results["request_permission"],
                         rejected_with("plugin:notification|request_permission"))
        self.assertFalse(self.results["callback_called"])

    def test_start_up_query_and_show_requests_are_sent_and_refused(self):
        # The script leaves these rejections unhandled, so the page sees them
        # as unhandled rejections: proof that the requests were made.
        reasons = self.results["unhandled_rejections"]
        self.assertIn(refusal("plugin:notification|is_permission_granted"), reasons)
        self.assertIn(refusal("plugin:notification|notify"), reasons)
        self.assertEqual(set(reasons), {refusal("plugin:notification|is_permission_granted"),
                                        refusal("plugin:notification|notify")})

    def test_constructing_writes_and_freezes_options_and_shows_nothing(self):
        r = self.results
        self.assertEqual(r["options_after"], {"title": "Hi", "body": "x", "frozen": True})
        self.assertEqual(r["constructed"], {"is_object": True, "prototype_is_notification": True,
                                            "own_keys": 0, "close_type": "undefined"})
        self.assertEqual(r["reuse"], "TypeError")
        self.assertTrue(r["without_new_is_undefined"])
        self.assertTrue(r["undefined_title_written"])
        self.assertEqual(self.notify_calls, [])

    def test_assigning_the_permission_throws(self):
        self.assertEqual(self.results["assign_permission"],
                         {"is_error": True, "message": "Readonly property"})
        self.assertEqual(self.results["permission_after_assignment"], "default")

    def test_bridge_refuses_the_hosted_page(self):
        r = self.results
        self.assertEqual(r["invoke_type"], "function")
        self.assertIs(r["desktop_flag"], True)
        self.assertIs(r["desktop_flag_after_assignment"], True)
        self.assertIs(r["desktop_flag_deleted"], False)
        self.assertEqual(r["window_title"], rejected_with("plugin:window|title"))
        self.assertEqual(r["unknown_facility"], rejected_with("plugin:nosuchfacility|anything"))
        self.assertEqual(r["not_a_plugin_command"], rejected_with("title"))

    def test_control_characters_in_a_command_are_named_escaped_not_cut(self):
        self.assertEqual(self.results["control_characters"], [
            rejected_with("plugin:notification|notify\\u0000x"),
            rejected_with("plugin:window|title\\u001b[0m\\u007f"),
            rejected_with("plugin:ventana|t\u00edtulo\U0001f6aa"),
            # A lone surrogate has no UTF-8 form; the refusal names the whole
            # command with U+FFFD in its place, not the part before it.
            rejected_with("plugin:window|title\ufffdx")])

    def test_forged_origin_data_is_still_refused(self):
        r = self.results
        self.assertEqual(r["forged_arguments"], rejected_with("plugin:window|title"))
        # Posted past the bridge, with fields that claim local content: the
        # service page has no relay, so nothing answers, let alone allows.
        self.assertEqual(r["forged_fields"], [])

    def test_frames_get_neither_the_page_script_nor_the_bridge(self):
        same = self.results["same_origin_frame"]
        self.assertEqual(same, {"notification_native_or_absent": True, "same_as_top": False,
                                "bridge": "undefined", "flag": "undefined"})
        cross = self.results["cross_frame"]
        self.assertIsNotNone(cross, "the cross-origin frame did not report")
        self.assertTrue(cross["origin"].startswith("http://localhost:"), cross["origin"])
        self.assertEqual(cross["bridge"], "undefined")
        self.assertEqual(cross["flag"], "undefined")
        self.assertTrue(cross["notification_native_or_absent"])
        self.assertFalse(cross["handler_visible"])

    def test_nothing_relays_requests_posted_past_the_bridge(self):
        # Neither the frame's nor the top document's own: nothing is open to
        # remote content, so the service page gets no relay.
        r = self.results
        self.assertEqual(r["top_control"], [])
        self.assertEqual(r["answers_to_frame"], [])


if __name__ == "__main__":
    unittest.main()
