"""window.print() on a desktop as a screen reader user has it: a window
manager, and the accessibility bus on the session bus. The page has a
request of its own under way as it calls print(); it still waits there
however long the dialog stays open, and what it adds for paper is on the
sheet."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import Session, stderr_of  # noqa: E402
from test_print import print_with_a_dialog_long_open  # noqa: E402


class AccessiblePrintTest(unittest.TestCase):
    def test_window_print_waits_for_the_dialog_with_accessibility_and_a_window_manager(self):
        with Session(with_accessibility=True) as session:
            session.start_window_manager()
            program = print_with_a_dialog_long_open(self, session, managed=True)
            # The setting this is about: the program found the accessibility bus.
            self.assertNotIn("a11y bus", stderr_of(program))


if __name__ == "__main__":
    unittest.main()
