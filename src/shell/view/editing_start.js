// In every frame, in a script world of our own: the first time something the
// user can type in takes the focus in this document, told to the window once.
// The element focused inside a page's shadow tree is the first of the path.
(() => {
  const NOT_TYPED = new Set(['button', 'checkbox', 'color', 'file', 'hidden', 'image', 'radio',
                             'range', 'reset', 'submit']);
  const typed = (node) => document.designMode === 'on' ||
      (node instanceof HTMLElement &&
       (node.isContentEditable || node.localName === 'textarea' ||
        (node.localName === 'input' && !NOT_TYPED.has(node.type))));
  const focused = (event) => {
    if (!typed(event.composedPath()[0] ?? event.target)) return;
    removeEventListener('focusin', focused, true);
    window.webkit.messageHandlers.editing.postMessage(true);
  };
  addEventListener('focusin', focused, true);
})();
