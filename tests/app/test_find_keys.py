"""After the find bar closes, every key typed goes into the page's field, on a
Spanish layout with its dead keys too, whatever was searched for."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from harness import FOCUS_REPORTER, Session, wait_until  # noqa: E402

PAGE = """<!doctype html><title>escribir</title><body>
<input style="position:fixed;top:0;left:0;width:600px;height:40px">
<div contenteditable style="position:fixed;top:60px;left:0;width:600px;height:40px"></div>
<p style="margin-top:120px">clara dijo que Añadió la nota</p>
<script>
function report(value) {
  fetch("/report", {method: "POST", body: JSON.stringify(value)});
}
const input = document.querySelector("input");
input.addEventListener("input", () => report({value: input.value}));
// A page busy with every key, as long forms are: the engine hands it the keys
// one at a time, so those typed just before Ctrl+F are still on their way.
addEventListener("keydown", () => {
  const until = performance.now() + 40;
  while (performance.now() < until) {}
}, true);
const editable = document.querySelector("div");
editable.addEventListener("input", () => report({value: editable.textContent}));
addEventListener("load", () => report({loaded: true}));
</script></body>""" + FOCUS_REPORTER
# Where to click each field.
FIELDS = {"input": (300, 20), "editable": (300, 80)}

# ¿ and the capital on Shift, ñ on its own key, ó é ü through the dead acute
# (with Shift for the diaeresis), « » € on AltGr.
BEFORE = "Dijo: "
TYPED = "¿Añadió él «pingüino» por 5 €?"


class FindKeysTest(unittest.TestCase):
    def test_keys_after_the_find_bar_closes_reach_the_page(self):
        # An empty bar, a plain word, and a word typed with a dead key; in a
        # text field and in an editable block.
        for searched, field in (("", "input"), ("clara", "input"), ("Añadió", "input"),
                                ("Añadió", "editable")):
            with self.subTest(searched=searched, field=field), Session() as session:
                session.set_layout("es")
                program, window = session.start_on_page(PAGE)
                session.click_field(window, *FIELDS[field])
                # The rest goes on where the caret was before the search.
                session.type_on_layout(BEFORE)

                session.key("ctrl+f")
                time.sleep(0.5)
                session.type_on_layout(searched)
                time.sleep(0.5)
                session.key("Escape")
                time.sleep(0.5)
                session.type_on_layout(TYPED)

                def value():
                    with session.service.lock:
                        values = [r["value"] for r in session.service.reports if "value" in r]
                    return values[-1] if values else None
                try:
                    wait_until(lambda: value() == BEFORE + TYPED, 10,
                               what="the whole text in the field")
                except AssertionError:
                    self.assertEqual(value(), BEFORE + TYPED)

                session.close(window)
                self.assertEqual(program.wait(30), 0)

if __name__ == "__main__":
    unittest.main()
