// Closing a window asks its page first, as browsers do: a page whose
// beforeunload objects gets the engine's "leave this page?" question. A page
// that does not answer cannot keep the window open.

#include "glib/source_owner.h"
#include "shell/page_behaviour_hooks.h"

namespace shell {
namespace {

constexpr unsigned CLOSE_BOUND_MS = 3000;
constexpr const char* CLOSING_DATA = "vidrana-closing";

struct Closing {
  GtkWidget* window;
  WebKitWebView* view;
  glib::SourceOwner bound;
};

void free_closing(gpointer data) { delete static_cast<Closing*>(data); }

void close_now(Closing* closing) {
  if (closing->window != nullptr) gtk_widget_destroy(closing->window);
}

void window_destroyed_cb(GtkWidget* /*window*/, gpointer data) {
  auto* closing = static_cast<Closing*>(data);
  closing->window = nullptr;
  closing->bound.reset();
}

gboolean close_bound_cb(gpointer data) {
  auto* closing = static_cast<Closing*>(data);
  closing->bound.forget();
  close_now(closing);
  return G_SOURCE_REMOVE;
}

gboolean delete_event_cb(GtkWidget* /*window*/, GdkEvent* /*event*/, gpointer data) {
  auto* closing = static_cast<Closing*>(data);
  if (!closing->bound) {
    closing->bound = glib::SourceOwner(g_timeout_add(CLOSE_BOUND_MS, close_bound_cb, closing));
  }
  webkit_web_view_try_close(closing->view);
  return TRUE;  // the view's "close" destroys the window once the page lets it go
}

void view_close_cb(WebKitWebView* /*view*/, gpointer data) {
  close_now(static_cast<Closing*>(data));
}

gboolean script_dialog_cb(WebKitWebView* /*view*/, WebKitScriptDialog* dialog, gpointer data) {
  // The page answered and the user is deciding: no bound on that.
  if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    static_cast<Closing*>(data)->bound.reset();
  }
  return FALSE;  // the engine's own dialog
}

}  // namespace

void attach_window_closing(GtkWidget* window, WebKitWebView* view) {
  auto* closing = new Closing{window, view, {}};
  // Freed with the view, after the window's signals can no longer fire.
  g_object_set_data_full(G_OBJECT(view), CLOSING_DATA, closing, free_closing);
  g_signal_connect(window, "delete-event", G_CALLBACK(delete_event_cb), closing);
  g_signal_connect(window, "destroy", G_CALLBACK(window_destroyed_cb), closing);
  g_signal_connect(view, "close", G_CALLBACK(view_close_cb), closing);
  g_signal_connect(view, "script-dialog", G_CALLBACK(script_dialog_cb), closing);
}

}  // namespace shell
