// The top page's window.print(). The engine puts a print off while anything
// of the page is still loading (a fetch under way, say) and lets the page go
// on at once; it prints later what the page has become by then. A frame of
// ours, which loads nothing, asks in the page's stead, and the shell prints
// the page while the page waits here.
(() => {
  const shell = window.webkit.messageHandlers.vidranaPagePrint;
  const enginePrint = window.print;
  window.print = function print() {
    const frame = document.createElementNS('http://www.w3.org/1999/xhtml', 'iframe');
    frame.style.display = 'none';
    (document.body || document.documentElement)?.append(frame);
    const asker = frame.contentWindow;
    if (!asker) {
      // A document that holds no frame of ours.
      frame.remove();
      return enginePrint.call(window);
    }
    try {
      shell.postMessage('asks');
      asker.print();
    } finally {
      frame.remove();
      shell.postMessage('done');
    }
  };
})();
