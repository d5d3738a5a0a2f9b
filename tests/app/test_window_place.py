"""The main window comes back as it was left: moved and resized, or
maximised (and unmaximised into the place it had before), under a window
manager, but never full screen; a kept place off every screen comes back
centred; nothing is kept when the session is not."""
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import Session, wait_until  # noqa: E402
from Xlib import X, Xatom, protocol  # noqa: E402

SCREEN = (1920, 1080)
# _NET_MOVERESIZE_WINDOW: north-west gravity, x, y, width and height given,
# asked for by the user (a pager).
MOVERESIZE_FLAGS = 1 | (0xF << 8) | (2 << 12)
STATE_REMOVE, STATE_ADD = 0, 1


def place_file(session):
    return os.path.join(session.home, ".local", "share", "com.vidrana.desktop", "window-place")


def kept(session):
    """The file as name -> number; empty while there is none."""
    try:
        with open(place_file(session)) as f:
            return {name: int(value) for name, value in (line.split() for line in f if line.strip())}
    except FileNotFoundError:
        return {}


class WindowPlaceTest(unittest.TestCase):
    def tell_window_manager(self, session, window, message, data):
        event = protocol.event.ClientMessage(
            window=window, client_type=session.display.intern_atom(message),
            data=(32, data + [0] * (5 - len(data))))
        session.display.screen().root.send_event(
            event, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        session.display.sync()

    def move_resize(self, session, window, x, y, width, height):
        self.tell_window_manager(session, window, "_NET_MOVERESIZE_WINDOW",
                                 [MOVERESIZE_FLAGS, x, y, width, height])
        wait_until(lambda: session.geometry(window)[2:] == (width, height), 10,
                   what=f"the window at {width} x {height}")

    def set_maximised(self, session, window, maximised):
        atom = session.display.intern_atom
        self.tell_window_manager(session, window, "_NET_WM_STATE", [
            STATE_ADD if maximised else STATE_REMOVE, atom("_NET_WM_STATE_MAXIMIZED_VERT"),
            atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 2])

    def maximised(self, session, window):
        atom = session.display.intern_atom
        state = window.get_full_property(atom("_NET_WM_STATE"), Xatom.ATOM)
        values = set(state.value) if state else set()
        return {atom("_NET_WM_STATE_MAXIMIZED_VERT"), atom("_NET_WM_STATE_MAXIMIZED_HORZ")} <= values

    def steady_geometry(self, session, window):
        """The window's place once two looks a moment apart agree."""
        last = [None]

        def steady():
            now = session.geometry(window)
            same, last[0] = now == last[0], now
            return same and now
        return wait_until(steady, 10, interval=0.2, what="the window to stay put")

    def close(self, session, program, window):
        session.close(window)
        self.assertEqual(program.wait(30), 0)

    def start_managed(self, session):
        program = session.start_program()
        return program, session.managed_window_of(program)

    @unittest.skipUnless(shutil.which("openbox"), "needs openbox (scripts/install-deps.sh)")
    def test_moved_and_resized_comes_back_exactly(self):
        with Session() as session:
            session.start_window_manager()
            program, window = self.start_managed(session)
            self.steady_geometry(session, window)
            self.move_resize(session, window, 300, 70, 1500, 950)
            left = self.steady_geometry(session, window)
            # Written once it has settled, before anything closes.
            wait_until(lambda: kept(session).get("width") == 1500, 10, what="the kept place")
            self.assertEqual(kept(session), {"x": 300, "y": 70, "width": 1500, "height": 950,
                                             "maximised": 0})
            self.close(session, program, window)

            program, window = self.start_managed(session)
            self.assertEqual(self.steady_geometry(session, window), left)
            self.assertFalse(self.maximised(session, window))
            # Moved again and closed at once: the last place is written at the end.
            self.move_resize(session, window, 120, 40, 1000, 700)
            moved = self.steady_geometry(session, window)
            self.close(session, program, window)
            self.assertEqual((kept(session)["x"], kept(session)["width"]), (120, 1000))

            # Full screen, then closed: it comes back as it was before.
            program, window = self.start_managed(session)
            self.assertEqual(self.steady_geometry(session, window), moved)
            session.focus(window)
            session.key("F11")
            wait_until(lambda: session.geometry(window)[2:] == SCREEN, 10, what="full screen")
            self.close(session, program, window)
            self.assertEqual(kept(session), {"x": 120, "y": 40, "width": 1000, "height": 700,
                                             "maximised": 0})
            self.assertEqual(os.listdir(os.path.dirname(place_file(session))).count(
                "window-place.new"), 0)

            program, window = self.start_managed(session)
            self.assertEqual(self.steady_geometry(session, window), moved)
            self.close(session, program, window)

    @unittest.skipUnless(shutil.which("openbox"), "needs openbox (scripts/install-deps.sh)")
    def test_maximised_comes_back_maximised_and_unmaximises_into_its_place(self):
        with Session() as session:
            session.start_window_manager()
            program, window = self.start_managed(session)
            self.steady_geometry(session, window)
            self.move_resize(session, window, 200, 100, 1200, 800)
            normal = self.steady_geometry(session, window)
            self.set_maximised(session, window, True)
            wait_until(lambda: self.maximised(session, window), 10, what="the window maximised")
            wait_until(lambda: kept(session).get("maximised") == 1, 10, what="maximised kept")
            # The rectangle kept is still the unmaximised one.
            self.assertEqual(kept(session), {"x": 200, "y": 100, "width": 1200, "height": 800,
                                             "maximised": 1})
            self.close(session, program, window)

            program, window = self.start_managed(session)
            wait_until(lambda: self.maximised(session, window), 10, what="the window maximised")
            width, height = self.steady_geometry(session, window)[2:]
            self.assertGreater(width, SCREEN[0] - 20)
            self.assertGreater(height, SCREEN[1] - 60)
            self.set_maximised(session, window, False)
            wait_until(lambda: not self.maximised(session, window), 10, what="unmaximised")
            self.assertEqual(self.steady_geometry(session, window), normal)
            wait_until(lambda: kept(session).get("maximised") == 0, 10, what="unmaximised kept")
            self.close(session, program, window)

    def test_nothing_is_kept_when_the_session_is_not(self):
        with Session() as session:
            # A data directory shared with others: the session is not kept.
            shared = os.path.join(session.directory, "compartido")
            os.mkdir(shared)
            os.chmod(shared, 0o1777)
            os.makedirs(os.path.dirname(os.path.dirname(place_file(session))))
            os.symlink(shared, os.path.dirname(place_file(session)))
            program = session.start_program()
            window = session.window_of(program)
            self.steady_geometry(session, window)
            window.configure(x=50, y=60, width=1000, height=700)
            session.display.sync()
            wait_until(lambda: session.geometry(window) == (50, 60, 1000, 700), 10,
                       what="the window moved")
            self.close(session, program, window)
            self.assertEqual(os.listdir(shared), [])

    def test_a_place_off_every_screen_comes_back_centred(self):
        with Session() as session:
            os.makedirs(os.path.dirname(place_file(session)), mode=0o700)
            with open(place_file(session), "w") as f:
                f.write("x 5000\ny 3000\nwidth 1500\nheight 950\nmaximised 0\n")
            program = session.start_program()
            window = session.window_of(program)
            centred = ((SCREEN[0] - 1500) // 2, (SCREEN[1] - 950) // 2, 1500, 950)
            self.assertEqual(self.steady_geometry(session, window), centred)
            wait_until(lambda: kept(session).get("x") == centred[0], 10, what="the new place kept")
            self.assertEqual(kept(session), {"x": centred[0], "y": centred[1], "width": 1500,
                                             "height": 950, "maximised": 0})
            self.close(session, program, window)


if __name__ == "__main__":
    unittest.main()
