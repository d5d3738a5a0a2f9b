"""Find in page in the real web view: Ctrl+F, typing, Enter, F3 and their
Shift variants move through the matches, ignoring case and wrapping; Escape
gives the keys back to the page."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import Session, wait_until  # noqa: E402

PAGE = """<!doctype html><title>buscar</title><body>
<p id="primera">Hoja de pedido</p>
<p id="ninguna">Sin nada que ver aquí</p>
<p id="segunda">Otra HOJA más</p>
<p id="tercera">La última hoja</p>
<script>
function report(value) {
  fetch("/report", {method: "POST", body: JSON.stringify(value)});
}
document.addEventListener("selectionchange", () => {
  const selection = getSelection();
  const node = selection.anchorNode && selection.anchorNode.parentElement;
  report({selected: selection.toString(), at: node ? node.id : null});
});
document.addEventListener("keydown", (event) => report({key: event.key}));
addEventListener("load", () => report({loaded: true}));
</script></body>"""


class FindTest(unittest.TestCase):
    def test_find_moves_through_the_matches_with_the_bar_open_and_closed(self):
        with Session() as session:
            session.service.page = PAGE
            program = session.start_program()
            window = session.window_of(program)
            session.service.wait_for_report("loaded")
            time.sleep(0.5)
            session.focus(window)

            def selected():
                with session.service.lock:
                    reports = [r for r in session.service.reports if "selected" in r]
                return reports[-1] if reports else None

            def expect(at):
                wait_until(lambda: selected() and selected()["at"] == at and
                           selected()["selected"].lower() == "hoja", 10,
                           what=f"the match in #{at}, last seen {selected()}")

            session.key("ctrl+f")
            time.sleep(0.5)
            session.type_text("hoja")
            expect("primera")
            # Each key a step; Enter and F3 forward, with Shift back; past the
            # last match the search starts over at the first.
            for keys, at in (("Return", "segunda"), ("F3", "tercera"), ("Return", "primera"),
                             ("shift+Return", "tercera"), ("shift+F3", "segunda")):
                session.key(keys)
                expect(at)
            # Only the Control of Ctrl+F, pressed while the page had the keys.
            self.assertEqual([r for r in session.service.reports if "key" in r],
                             [{"key": "Control"}], "keys typed into the bar reached the page")

            # Escape closes the bar: the page has the keys again, and F3 still
            # goes on with the last search.
            session.key("Escape")
            time.sleep(0.5)
            # The very first key after it, too.
            session.key("x")
            wait_until(lambda: {"key": "x"} in session.service.reports, 10,
                       what="the page to get the keys")
            for keys, at in (("F3", "tercera"), ("F3", "primera"), ("shift+F3", "tercera")):
                session.key(keys)
                expect(at)

            session.close(window)
            self.assertEqual(program.wait(30), 0)


if __name__ == "__main__":
    unittest.main()
