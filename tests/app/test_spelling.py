"""Spell checking in the real web view: a misspelt Spanish word is marked as
it is typed and a suggestion from the field's menu puts the right word in.
The dictionaries are loaded when the user is about to type (the first focus
of a field, or the first key), not at start."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import Session, wait_until  # noqa: E402

PAGE = """<!doctype html><title>ortografía</title><body style="margin:0;background:#fff">
<textarea style="position:fixed;left:0;top:0;width:400px;height:100px;font:20px sans-serif;
  border:0;outline:0;background:#fff;color:#000" spellcheck="true"></textarea>
<button style="position:fixed;left:0;top:200px;width:200px;height:40px"
  onclick="fetch('/report', {method: 'POST', body: JSON.stringify(
    {field: document.querySelector('textarea').value})})">campo</button></body>"""


def dictionaries_loaded(program):
    """Whether the UI process has loaded a spelling provider (the engine
    checks spelling there, through enchant's modules)."""
    with open(f"/proc/{program.pid}/maps", encoding="utf-8", errors="replace") as f:
        return "/enchant-2/" in f.read()


def red_pixels(session, window):
    """Pixels of the field's first line that are red rather than black text."""
    image = window.get_image(0, 0, 300, 40, 2, 0xffffffff)  # ZPixmap
    data, count = image.data, 0
    for i in range(0, len(data), 4):
        blue, green, red = data[i], data[i + 1], data[i + 2]
        if red > 160 and green < 110 and blue < 110:
            count += 1
    return count


class SpellingTest(unittest.TestCase):
    def test_a_misspelt_spanish_word_is_marked_and_a_suggestion_replaces_it(self):
        with Session() as session:
            session.service.page = PAGE
            program = session.start_program()
            window = session.window_of(program)
            wait_until(lambda: session.service.requests_for("/"), 30, what="the page")
            time.sleep(1)
            session.click(window, 200, 50)
            session.type_text("el presupuesto ")
            time.sleep(1.5)
            self.assertEqual(red_pixels(session, window), 0)

            session.type_text("presupuesot ")
            wait_until(lambda: red_pixels(session, window) > 10, 10, what="the red underline")

            # The word's menu: its suggestions first; the first is taken.
            before = session.windows_of(program)
            session.click(window, 200, 15, button=3)
            wait_until(lambda: len(session.windows_of(program)) > len(before), 10,
                       what="the menu")
            session.key("Down")
            session.key("Return")
            wait_until(lambda: len(session.windows_of(program)) == len(before), 10,
                       what="the menu to close")
            session.click(window, 100, 220)
            self.assertEqual(session.service.wait_for_report("field"),
                             {"field": "el presupuesto presupuesto "})
            wait_until(lambda: red_pixels(session, window) == 0, 10, what="the mark to go")

            session.close(window)
            self.assertEqual(program.wait(30), 0)

    def test_the_dictionaries_wait_for_a_field_or_a_key(self):
        starts = [("a click in the text area",
                   lambda session, window: session.click(window, 200, 50)),
                  ("a key on the page", lambda session, window: session.key("a"))]
        for name, start in starts:
            with self.subTest(name), Session() as session:
                session.service.page = PAGE
                program = session.start_program()
                window = session.window_of(program)
                wait_until(lambda: session.service.requests_for("/"), 30, what="the page")
                # Past the page's load and any timer after it.
                time.sleep(4)
                self.assertFalse(dictionaries_loaded(program))
                start(session, window)
                wait_until(lambda: dictionaries_loaded(program), 10, what="the dictionaries")
                session.close(window)
                self.assertEqual(program.wait(30), 0)


if __name__ == "__main__":
    unittest.main()
