"""A small window that offers the addresses given on its command line as a
drag of text/uri-list, as a file manager does. It stands at the screen's
right foot, says "ready" once it is shown, and ends at end of input."""
import sys
import threading

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

X, Y, SIZE = 1700, 900, 150


def main():
    uris = sys.argv[1:]
    window = Gtk.Window(title="drag source")
    window.set_default_size(SIZE, SIZE)
    window.move(X, Y)
    area = Gtk.EventBox()
    area.add(Gtk.Label(label="archivos"))
    window.add(area)
    area.drag_source_set(Gdk.ModifierType.BUTTON1_MASK,
                         [Gtk.TargetEntry.new("text/uri-list", 0, 0)],
                         Gdk.DragAction.COPY)

    def give(_widget, _context, data, _info, _time):
        data.set_uris(uris)
    area.connect("drag-data-get", give)

    def shown(*_):
        print("ready", flush=True)
        return False
    window.connect("map-event", shown)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    # Ends when the test closes our input.
    threading.Thread(target=lambda: (sys.stdin.read(), GLib.idle_add(Gtk.main_quit)),
                     daemon=True).start()
    Gtk.main()


if __name__ == "__main__":
    main()
