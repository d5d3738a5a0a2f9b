// Called in a world of our own after the engine selected a match of `needle`:
// the page's rendered text from its start through the selection, folded as
// the needle is, for the position to be counted from. Null with no selection.
// Hidden text is left out, white space collapses where the page's does and
// blocks are kept apart, as the engine sees the text when it searches.
const selection = getSelection();
if (!selection || selection.rangeCount === 0 || !document.body) return null;
const end = selection.getRangeAt(0);
const endPoint = document.createRange();
endPoint.setStart(end.endContainer, end.endOffset);

function fold(text) {
  const lower = text.toLowerCase();
  if (lower.length === text.length) return lower;
  // A letter whose lower case is longer would shift every offset after it.
  let folded = "";
  for (const char of text) {
    const one = char.toLowerCase();
    folded += one.length === char.length ? one : char;
  }
  return folded;
}

const SKIPPED = new Set(["SCRIPT", "STYLE", "NOSCRIPT", "TEMPLATE", "TEXTAREA", "SELECT"]);
const blocks = new Map();
function blockOf(element) {
  const start = element;
  while (element && element !== document.body) {
    if (blocks.has(element)) break;
    const display = getComputedStyle(element).display;
    if (!display.startsWith("inline") && display !== "contents") break;
    element = element.parentElement;
  }
  blocks.set(start, element);
  return element;
}

const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
let text = "";
let lastBlock = null;
for (let node = walker.nextNode(); node; node = walker.nextNode()) {
  const done = node === end.endContainer;
  if (!done && endPoint.comparePoint(node, 0) > 0) break;
  const parent = node.parentElement;
  if (!parent || SKIPPED.has(parent.tagName) ||
      (parent.checkVisibility && !parent.checkVisibility())) {
    if (done) break;
    continue;
  }
  let piece = done ? node.data.slice(0, end.endOffset) : node.data;
  if (!getComputedStyle(parent).whiteSpace.startsWith("pre")) piece = piece.replace(/\s+/g, " ");
  const block = blockOf(parent);
  if (block !== lastBlock) {
    text = text.replace(/ +$/, "");
    if (text !== "") text += "\n";
    if (piece.startsWith(" ")) piece = piece.slice(1);
    lastBlock = block;
  } else if (text.endsWith(" ") && piece.startsWith(" ")) {
    piece = piece.slice(1);
  }
  text += piece;
  if (done) break;
}
return {text: fold(text), needle: fold(needle)};
