// In every frame, in a script world of our own: a plain click on a link in a
// frame that loads in that same frame is told to the window before the engine
// asks where it may go. The top-level page's links, and a frame's links aimed
// at the top, the parent page or a new window, are not told: they follow the
// rules for links.
(() => {
  if (window.top === window) return;
  const stays = (target) => target === '' || target.toLowerCase() === '_self' ||
      target === window.name ||
      (target.toLowerCase() === '_parent' && window.parent !== window.top);
  addEventListener('click', (event) => {
    if (event.button !== 0 || event.ctrlKey || event.metaKey || event.shiftKey || event.altKey) {
      return;
    }
    const link =
        event.target instanceof Element ? event.target.closest('a[href], area[href]') : null;
    if (link === null || link.hasAttribute('download')) return;
    const base = document.querySelector('base[target]');
    const target = link.getAttribute('target') ?? (base ? base.getAttribute('target') : '');
    if (!stays(target)) return;
    window.webkit.messageHandlers.frameLink.postMessage(link.href);
  }, true);
})();
