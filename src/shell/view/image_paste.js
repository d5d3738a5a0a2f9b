// The engine gives a paste event nothing for an image on the clipboard: no
// type and no file. Browsers hand the page the image as a file, and pages
// that take screenshots rely on it. The paste event itself lets the page
// read the clipboard once: the image is read then and handed to the page in
// a paste event of its own, carrying the file.
(() => {
  let ours = null;
  addEventListener("paste", (event) => {
    const data = event.clipboardData;
    if (event === ours || !data || !navigator.clipboard || data.types.length > 0 ||
        data.files.length > 0 || data.getData("text/plain") !== "" ||
        data.getData("text/html") !== "") {
      return;
    }
    const target = event.target;
    event.stopImmediatePropagation();
    event.preventDefault();
    navigator.clipboard.read().then(async (items) => {
      for (const item of items) {
        const type = item.types.find((t) => t.startsWith("image/"));
        if (!type) continue;
        const blob = await item.getType(type);
        const extension = type.slice("image/".length).split(/[+;]/)[0];
        const transfer = new DataTransfer();
        transfer.items.add(new File([blob], "imagen." + extension, {type}));
        ours = new ClipboardEvent("paste", {clipboardData: transfer, bubbles: true,
                                            cancelable: true, composed: true});
        const unhandled = target.dispatchEvent(ours);
        ours = null;
        // What the engine does itself in an editable area the page leaves alone.
        if (unhandled && target.isContentEditable) {
          document.execCommand("insertImage", false, URL.createObjectURL(blob));
        }
        return;
      }
    }, () => {});
  }, true);
})();
