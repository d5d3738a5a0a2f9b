// In every frame, in a script world of our own: where each of the user's
// presses landed, told to the window as it comes, before the page's own
// handlers run. The frame's origin first, then its ancestors', the top last.
(() => {
  const tell = (event) => {
    if (!event.isTrusted) return;
    const frames = [location.origin, ...Array.from(location.ancestorOrigins ?? [])];
    window.webkit.messageHandlers.press.postMessage(frames);
  };
  addEventListener('mousedown', tell, true);
  addEventListener('keydown', tell, true);
})();
