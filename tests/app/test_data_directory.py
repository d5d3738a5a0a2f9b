"""The data directory and its cookie store when the disk or the user's files are
not as the program left them, run for real under Xvfb against the mock service."""
import glob
import os
import stat
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import Session, header, stderr_of, wait_until  # noqa: E402

IDENTIFIER = "com.vidrana.desktop"


def signs_in_as(session, value):
    """Every load of the page signs the user in with a session cookie kept a day."""
    def page(request):
        return 200, [("Content-Type", "text/html"),
                     ("Set-Cookie", f"sid={value}; Max-Age=86400; Path=/; HttpOnly")], b"<p>hola</p>"
    session.service.routes["/"] = page


def store_holds(directory, text):
    for name in os.listdir(directory):
        if name.startswith("cookies") and "corrupto" not in name:
            with open(os.path.join(directory, name), "rb") as f:
                if text.encode() in f.read():
                    return True
    return False


def run_once(session, until=None):
    """Starts the program, waits for its load of the page (and `until`), closes it,
    and gives back its load request and its standard error."""
    before = len(session.service.requests_for("/"))
    program = session.start_program()
    window = session.window_of(program)
    loads = wait_until(lambda: len(session.service.requests_for("/")) > before and
                       session.service.requests_for("/"), 30, what="the page load")
    if until is not None:
        wait_until(until, 30, what="the cookie store to be written")
    session.close(window)
    assert program.wait(30) == 0, stderr_of(program)
    return loads[before], stderr_of(program)


class CookieStoreTest(unittest.TestCase):
    def test_a_damaged_store_is_put_aside_and_the_next_sign_in_is_kept(self):
        damages = {
            "cut to half": lambda data: data[:len(data) // 2],
            "random bytes": lambda data: os.urandom(len(data)),
        }
        for what, damage in damages.items():
            with self.subTest(what), Session() as session:
                directory = os.path.join(session.home, ".local", "share", IDENTIFIER)
                store = os.path.join(directory, "cookies")
                signs_in_as(session, "primera")
                run_once(session, until=lambda: store_holds(directory, "primera"))

                with open(store, "rb") as f:
                    damaged = damage(f.read())
                with open(store, "wb") as f:
                    f.write(damaged)

                signs_in_as(session, "segunda")
                _, err = run_once(session, until=lambda: store_holds(directory, "segunda"))
                aside = glob.glob(store + ".corrupto-*")
                self.assertEqual(len(aside), 1, os.listdir(directory))
                with open(aside[0], "rb") as f:
                    self.assertEqual(f.read(), damaged)
                self.assertIn(f"el almacén de cookies {store} estaba dañado; "
                              f"se ha apartado como {aside[0]}\n", err)

                signs_in_as(session, "tercera")
                load, err = run_once(session)
                self.assertIn("sid=segunda", header(load, "Cookie") or "")
                self.assertNotIn("corrupto", err)


class ForeignDataDirectoryTest(unittest.TestCase):
    def check_left_alone(self, session, arrange, watched):
        """With the data directory's path arranged by `arrange`, the program runs,
        says so in one line, changes no mode and keeps no sign-in."""
        share = os.path.join(session.home, ".local", "share")
        os.makedirs(share)
        arrange(os.path.join(share, IDENTIFIER))
        modes = {path: os.lstat(path).st_mode for path in watched}

        signs_in_as(session, "efimera")
        _, err = run_once(session)
        lines = [line for line in err.splitlines() if line.startswith("vidrana-desktop:")]
        self.assertEqual(len(lines), 1, err)
        self.assertIn("la sesión no se guardará", lines[0])
        load, _ = run_once(session)
        self.assertNotIn("sid=efimera", header(load, "Cookie") or "")
        self.assertEqual({path: os.lstat(path).st_mode for path in watched}, modes)
        return lines[0]

    def test_a_link_to_a_shared_directory(self):
        with Session() as session:
            shared = os.path.join(session.directory, "compartido")
            os.mkdir(shared)
            os.chmod(shared, 0o1777)
            line = self.check_left_alone(
                session, lambda path: os.symlink(shared, path), [shared])
            self.assertEqual(stat.S_IMODE(os.stat(shared).st_mode), 0o1777)
            self.assertEqual(os.listdir(shared), [])
            self.assertIn("enlace", line)

    def test_zoom_is_not_kept_in_a_shared_directory(self):
        with Session() as session:
            shared = os.path.join(session.directory, "compartido")
            os.mkdir(shared)
            os.chmod(shared, 0o1777)
            share = os.path.join(session.home, ".local", "share")
            os.makedirs(share)
            os.symlink(shared, os.path.join(share, IDENTIFIER))
            session.service.page = """<!doctype html><script>
              function report(key) { fetch("/report", {method: "POST",
                body: JSON.stringify({[key]: innerWidth})}); }
              addEventListener("resize", () => report("width"));
              report("loaded");</script>"""
            program = session.start_program()
            window = session.window_of(program)
            session.service.wait_for_report("loaded")
            session.focus(window)
            session.key("ctrl+plus")
            session.service.wait_for_report("width")
            session.close(window)
            self.assertEqual(program.wait(30), 0)
            self.assertEqual(os.listdir(shared), [])

    def test_a_regular_file(self):
        with Session() as session:
            path = os.path.join(session.home, ".local", "share", IDENTIFIER)

            def arrange(p):
                with open(p, "w") as f:
                    f.write("mío")
                os.chmod(p, 0o644)
            self.check_left_alone(session, arrange, [path])
            with open(path) as f:
                self.assertEqual(f.read(), "mío")

    @unittest.skipUnless(os.geteuid() == 0, "giving a directory to another user needs root")
    def test_someone_elses_directory(self):
        with Session() as session:
            path = os.path.join(session.home, ".local", "share", IDENTIFIER)

            def arrange(p):
                os.mkdir(p)
                os.chmod(p, 0o755)
                os.chown(p, 65534, 65534)
            self.check_left_alone(session, arrange, [path])
            self.assertEqual(os.listdir(path), [])


if __name__ == "__main__":
    unittest.main()
