/*
 * Reads from the X server which opaque rectangles lie above one of our windows.
 * read_stacking_above fetches the stack bottom to top, finds our window in it and walks upwards,
 * putting the windows it meets through placed for their position and opaque_part for what they
 * hide. The other two functions serve to know when to read again: watch_root_stacking asks for
 * events on the root window, and stacking_may_have_changed picks out those that matter. No reading
 * is cached here, so each call asks the server afresh.
 */
#include "shell/window/x11_stacking.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <vector>

namespace shell {
namespace {

// A window property as 32-bit items (Xlib hands them as longs).
std::vector<unsigned long> property(Display* x, Window window, Atom name, Atom type) {
  // A property that is absent, or of another type or format, gives an empty vector, just as one
  // that is present but empty.
  Atom actual_type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> items;
  if (XGetWindowProperty(x, window, name, 0, 4096, False, type, &actual_type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && format == 32 && actual_type == type) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.assign(values, values + count);
  }
  // Xlib can hand back memory even when the type or format does not match, so this stands outside
  // the check above.
  if (data != nullptr) XFree(data);
  return items;
}

Atom atom(GdkDisplay* display, const char* name) {
  return gdk_x11_get_xatom_by_name_for_display(display, name);
}

// The window stack bottom to top, as the window manager keeps it, or the
// root's children where none does.
std::vector<Window> stacking(GdkDisplay* display, Display* x, Window root, bool& managed) {
  std::vector<unsigned long> listed =
      property(x, root, atom(display, "_NET_CLIENT_LIST_STACKING"), XA_WINDOW);
  // An empty list counts as no manager. The flag also tells the caller whether frames and hidden
  // states are worth asking about.
  managed = !listed.empty();
  if (managed) return {listed.begin(), listed.end()};
  Window root_back = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> found;
  // XQueryTree lists children bottom to top as well, so the caller can walk either result the same
  // way.
  if (XQueryTree(x, root, &root_back, &parent, &children, &count) != 0 && children != nullptr) {
    found.assign(children, children + count);
  }
  if (children != nullptr) XFree(children);
  return found;
}

bool hidden_by_manager(GdkDisplay* display, Display* x, Window window) {
  Atom hidden = atom(display, "_NET_WM_STATE_HIDDEN");
  // A window can carry several states at once, so the whole list is searched; without the property
  // it counts as not hidden.
  for (unsigned long state : property(x, window, atom(display, "_NET_WM_STATE"), XA_ATOM)) {
    if (state == hidden) return true;
  }
  return false;
}

// A mapped window on the screen: its client area's origin and its bounds with
// the frame its manager adds.
struct Placed {
  int client_x = 0;
  int client_y = 0;
  page::ScreenRect bounds;
};

// Gives nothing for a window that has gone or shows nothing on the screen. The attributes it fills
// in are used again by opaque_part.
std::optional<Placed> placed(GdkDisplay* display, Display* x, Window root, Window window,
                             bool managed, XWindowAttributes& attributes) {
  if (XGetWindowAttributes(x, window, &attributes) == 0) return std::nullopt;
  if (attributes.map_state != IsViewable || attributes.c_class == InputOnly) return std::nullopt;
  Placed found;
  Window child = 0;
  // The position in the attributes is relative to the parent, which may be a manager's frame, so
  // the origin is translated to the root.
  if (XTranslateCoordinates(x, window, root, 0, 0, &found.client_x, &found.client_y, &child) == 0) {
    return std::nullopt;
  }
  found.bounds = {found.client_x, found.client_y, attributes.width, attributes.height};
  if (managed) {
    std::vector<unsigned long> frame =
        property(x, window, atom(display, "_NET_FRAME_EXTENTS"), XA_CARDINAL);
    // A client at 100, 80 of 800 by 600 with extents 4, 4, 30, 4 gets bounds at 96, 50 of 808 by
    // 634. With any other number of items the bounds stay those of the client area.
    if (frame.size() == 4) {  // left, right, top, bottom
      found.bounds.x -= static_cast<int>(frame[0]);
      found.bounds.y -= static_cast<int>(frame[2]);
      found.bounds.width += static_cast<int>(frame[0] + frame[1]);
      found.bounds.height += static_cast<int>(frame[2] + frame[3]);
    }
  }
  return found;
}

// What a window above ours hides: all of it, unless it is shaped or may be
// see-through (a visual with alpha), where only the part it declares opaque
// counts.
page::WindowAbove opaque_part(GdkDisplay* display, Display* x, Window window, const Placed& at,
                              const XWindowAttributes& attributes) {
  int shape_event = 0;
  int shape_error = 0;
  if (XShapeQueryExtension(x, &shape_event, &shape_error)) {
    Bool bounding_shaped = False;
    Bool clip_shaped = False;
    int bx = 0, by = 0, cx = 0, cy = 0;
    unsigned int bw = 0, bh = 0, cw = 0, ch = 0;
    if (XShapeQueryExtents(x, window, &bounding_shaped, &bx, &by, &bw, &bh, &clip_shaped, &cx, &cy,
                           &cw, &ch) != 0 &&
        bounding_shaped) {
      return {};
    }
  }
  // Depth 32 is taken as the sign of alpha. At other depths the whole bounds count, frame
  // included.
  if (attributes.depth != 32) return {{at.bounds}};
  page::WindowAbove declared;
  std::vector<unsigned long> region =
      property(x, window, atom(display, "_NET_WM_OPAQUE_REGION"), XA_CARDINAL);
  // Each four items are x, y, width and height relative to the client area, hence the shift by its
  // origin and not by the framed bounds. With the client at 100, 80, the item 0, 10, 800, 590
  // becomes 100, 90, 800, 590. An incomplete last group is ignored.
  for (size_t i = 0; i + 3 < region.size(); i += 4) {
    declared.opaque.push_back({at.client_x + static_cast<int>(region[i]),
                               at.client_y + static_cast<int>(region[i + 1]),
                               static_cast<int>(region[i + 2]), static_cast<int>(region[i + 3])});
  }
  return declared;
}

}  // namespace

std::optional<StackingAbove> read_stacking_above(GdkWindow* ours) {
  GdkDisplay* display = gdk_window_get_display(ours);
  if (!GDK_IS_X11_DISPLAY(display) || !GDK_IS_X11_WINDOW(ours)) return std::nullopt;
  Display* x = gdk_x11_display_get_xdisplay(display);
  Window own = GDK_WINDOW_XID(ours);
  Window root = DefaultRootWindow(x);
  // Windows may go while we read them: their errors are no fault of ours.
  gdk_x11_display_error_trap_push(display);
  bool managed = false;
  std::vector<Window> stack = stacking(display, x, root, managed);
  std::optional<StackingAbove> result;
  XWindowAttributes attributes{};
  // Unmanaged, our window is one of the root's children only while no
  // manager has taken it into a frame.
  auto at = std::find(stack.begin(), stack.end(), own);
  std::optional<Placed> own_place;
  // Passing false leaves our own frame out: ours is the client area alone, while managed windows
  // above are measured with their frames.
  if (at != stack.end()) own_place = placed(display, x, root, own, false, attributes);
  if (own_place) {
    result =
        StackingAbove{own_place->bounds,
                      {0, 0, DisplayWidth(x, DefaultScreen(x)), DisplayHeight(x, DefaultScreen(x))},
                      {}};
    for (auto above = at + 1; above != stack.end(); ++above) {
      // A minimised window can still be in the manager's list, so its state is asked before its
      // place.
      if (managed && hidden_by_manager(display, x, *above)) continue;
      std::optional<Placed> place = placed(display, x, root, *above, managed, attributes);
      if (!place) continue;
      result->above.push_back(opaque_part(display, x, *above, *place, attributes));
    }
  }
  // Must pair with the push above, so nothing returns between the two.
  gdk_x11_display_error_trap_pop_ignored(display);
  return result;
}

void watch_root_stacking(GdkDisplay* display) {
  if (!GDK_IS_X11_DISPLAY(display)) return;
  Display* x = gdk_x11_display_get_xdisplay(display);
  Window root = DefaultRootWindow(x);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(x, root, &attributes) == 0) return;
  // XSelectInput replaces this client's whole mask on the window. Without the bits read above,
  // root events already selected on this connection would stop coming.
  XSelectInput(x, root, attributes.your_event_mask | PropertyChangeMask | SubstructureNotifyMask);
}

bool stacking_may_have_changed(GdkDisplay* display, const void* xevent) {
  const auto* event = static_cast<const XEvent*>(xevent);
  Display* x = gdk_x11_display_get_xdisplay(display);
  // For a child's change reported through the root, this field holds the root and the child is
  // named in another one. The same event sent to a window about itself is dropped here.
  if (event->xany.window != DefaultRootWindow(x)) return false;
  switch (event->type) {
    case ConfigureNotify:
    case MapNotify:
    case UnmapNotify:
    case DestroyNotify:
    case ReparentNotify:
      return true;
    case PropertyNotify:
      return event->xproperty.atom == atom(display, "_NET_CLIENT_LIST_STACKING");
    default:
      return false;
  }
}

}  // namespace shell
