// The engine gives the page a drop of files from another program with the
// files' addresses and no file. The shell reads the files at the drop and
// hands them here just before the engine's drop arrives; that drop is then
// delivered to the page again, at the same place, carrying the files. Top
// document only: a drop over a frame reaches the frame as the engine sends
// it, and the files handed here lapse unused.
(() => {
  let dropped = null;
  let lapse = 0;

  globalThis.vidranaFilesDropped = (files) => {
    dropped = files.map(({name, type, modified, data}) => {
      const text = atob(data);
      const bytes = new Uint8Array(text.length);
      for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
      return new File([bytes], name, {type, lastModified: modified});
    });
    clearTimeout(lapse);
    // Meant for the drop that follows at once, and for no later one.
    lapse = setTimeout(() => {
      dropped = null;
    }, 2000);
  };

  addEventListener('drop', (event) => {
    // The engine's drop, and no page's imitation of one.
    if (!event.isTrusted || dropped === null) return;
    const files = dropped;
    dropped = null;
    clearTimeout(lapse);
    if (!event.dataTransfer || !event.dataTransfer.types.includes('text/uri-list')) return;
    event.stopImmediatePropagation();
    const target = event.composedPath()[0] || event.target;
    const transfer = new DataTransfer();
    for (const file of files) transfer.items.add(file);
    const init = {
      dataTransfer: transfer,
      bubbles: true,
      cancelable: true,
      composed: true,
      clientX: event.clientX,
      clientY: event.clientY,
      screenX: event.screenX,
      screenY: event.screenY,
      ctrlKey: event.ctrlKey,
      shiftKey: event.shiftKey,
      altKey: event.altKey,
      metaKey: event.metaKey,
    };
    // As a browser does: the files are seen entering and over the place,
    // then dropped.
    target.dispatchEvent(new DragEvent('dragenter', init));
    target.dispatchEvent(new DragEvent('dragover', init));
    // What the engine does with a drop the page leaves alone (text into an
    // editable place, for instance) it still does.
    if (!target.dispatchEvent(new DragEvent('drop', init))) event.preventDefault();
  }, true);
})();
