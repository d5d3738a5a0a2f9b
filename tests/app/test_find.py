"""Find in page in the real web view: Ctrl+F, typing, Enter, F3 and their
Shift variants move through the matches, ignoring case and wrapping; Escape
gives the keys back to the page; the bar names the match the page shows among
all of them."""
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
            program, window = session.start_on_page(PAGE)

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


# 2400 rows, every sixth with a mark: 400 marks, and "fila" in every row.
ROWS = 2400
LONG_LIST = """<!doctype html><title>lista</title><style>
div{height:20px;margin:0;font:14px sans-serif}</style><body>%s
<script>
function report(value) {
  fetch("/report", {method: "POST", body: JSON.stringify(value)});
}
document.addEventListener("selectionchange", () => {
  const selection = getSelection();
  const node = selection.anchorNode && selection.anchorNode.parentElement;
  report({selected: selection.toString(), row: node ? Number(node.id.slice(1)) : null});
});
addEventListener("load", () => report({loaded: true}));
</script></body>""" % "".join(
    f'<div id="r{i}">fila {i}{" marca" if i % 6 == 0 else ""}</div>' for i in range(1, ROWS + 1))


def rows_matching(text):
    return [i for i in range(1, ROWS + 1)
            if text in f"fila {i}{' marca' if i % 6 == 0 else ''}"]


class FindPositionTest(unittest.TestCase):
    def test_the_label_names_the_match_shown_among_all(self):
        with Session() as session:
            label_log = os.path.join(session.directory, "find-label")
            program, window = session.start_on_page(
                LONG_LIST, GTK_MODULES=os.environ["VIDRANA_FIND_LABEL_PROBE"],
                VIDRANA_FIND_LABEL_LOG=label_log)

            def label():
                try:
                    with open(label_log, encoding="utf-8") as f:
                        lines = f.read().splitlines()
                except FileNotFoundError:
                    return None
                return lines[-1] if lines else None

            def shown_row(text):
                with session.service.lock:
                    reports = [r for r in session.service.reports
                               if "row" in r and r["selected"].lower() == text]
                return reports[-1]["row"] if reports else None

            def expect(text, row=None):
                """The label names the match the page shows; `row`, where given,
                is the row it must be in."""
                matches = rows_matching(text)

                def agree():
                    shown = shown_row(text)
                    if shown is None or (row is not None and shown != row):
                        return None
                    wanted = f"{matches.index(shown) + 1} de {len(matches)}"
                    return shown if label() == wanted else None
                return wait_until(agree, 15, what=f"'{text}' in row {row}: the page shows "
                                  f"row {shown_row(text)}, the label says {label()!r}")

            session.key("ctrl+f")
            time.sleep(0.5)
            session.type_text("marca")
            expect("marca", 6)
            for presses in range(1, 4):
                session.key("Return")
                expect("marca", 6 * (presses + 1))
            session.key("shift+F3")
            expect("marca", 18)

            # A click further down: the next step goes on from there.
            session.key("Escape")
            time.sleep(0.3)
            _, _, _, height = session.geometry(window)
            session.click(window, 5, height - 30)
            time.sleep(0.3)
            session.key("F3")
            after_click = expect("marca")
            self.assertGreater(after_click, 18 + 6)

            # A new text starts from where the user is, not over at the top,
            # and its total is exact past a thousand.
            session.key("ctrl+f")
            time.sleep(0.3)
            session.type_text("fila 30")
            self.assertEqual(expect("fila 30"), 300)
            session.key("ctrl+f")
            time.sleep(0.3)
            session.type_text("fila")
            self.assertGreaterEqual(expect("fila"), 300)
            session.key("Return")
            expect("fila")

            session.close(window)
            self.assertEqual(program.wait(30), 0)


if __name__ == "__main__":
    unittest.main()
