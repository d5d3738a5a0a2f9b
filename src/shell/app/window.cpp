/*
 * Opens windows, finds them by label and reads their cookies. A handle carries a serial rather
 * than a widget, and read_cookies looks the view up again on the main thread, so a closed window
 * gives an error instead of a stale pointer. The cookie request travels from the waiting thread to
 * the main loop and on to WebKit's asynchronous call, whose callback hands the result to the reply
 * that wakes the waiter.
 */
#include "shell/app/window.h"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <memory>

#include "glib/error_owner.h"
#include "glib/uri_owner.h"
#include "shell/app/application_state.h"
#include "shell/app/main_thread.h"
#include "shell/view/view_owner.h"

namespace shell {
namespace {

// Main thread only. Null when the window has closed meanwhile.
WebKitWebView* view_of(const WindowHandle& window) {
  std::lock_guard lock(window.app->windows_mutex);
  for (const WindowEntry& entry : window.app->windows) {
    // Matched by serial because a label can be taken again once its window is gone.
    if (entry.serial == window.serial) return entry.view;
  }
  return nullptr;
}

using Cookies = base::Result<std::vector<base::Cookie>>;
using CookieReply = std::function<void(Cookies)>;

void cookies_received_cb(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes over the reply that read_cookies allocated, so it is freed on the error path as well.
  std::unique_ptr<CookieReply> reply(static_cast<CookieReply*>(data));
  glib::ErrorOwner error;
  GList* cookies =
      webkit_cookie_manager_get_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, error.out());
  if (error) {
    (*reply)(base::Error{error.message()});
    return;
  }
  std::vector<base::Cookie> found;
  for (GList* item = cookies; item != nullptr; item = item->next) {
    auto* cookie = static_cast<SoupCookie*>(item->data);
    found.push_back(base::Cookie{soup_cookie_get_name(cookie), soup_cookie_get_value(cookie)});
  }
  // The finish call gives the caller both the list and its cookies, so both are freed, after the
  // last read.
  g_list_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
  (*reply)(std::move(found));
}

}  // namespace

base::Result<Url> parse_url(std::string_view text) {
  // g_uri_parse needs a terminating NUL, which a string_view does not promise.
  std::string owned(text);
  glib::ErrorOwner error;
  glib::UriOwner uri(g_uri_parse(owned.c_str(), G_URI_FLAGS_NONE, error.out()));
  if (!uri) return base::Error{"invalid URL '" + owned + "': " + error.message()};
  return Url{std::move(owned)};
}

base::Result<WindowHandle> create_window(Application& application,
                                         const WebViewWindowOptions& options) {
  ApplicationState* app = application.state;
  {
    // Held for the search only: the mutex is not recursive, so it must be free again before
    // open_view_window runs.
    std::lock_guard lock(app->windows_mutex);
    for (const WindowEntry& entry : app->windows) {
      if (entry.label == options.label) {
        return base::Error{"a window with label '" + options.label + "' already exists"};
      }
    }
  }
  ViewOwner* owner = open_view_window(*app, options, nullptr, false);
  return WindowHandle{app, owner->label(), owner->serial()};
}

std::optional<WindowHandle> find_window(const AppHandle& app, std::string_view label) {
  ApplicationState* state = app.state();
  std::lock_guard lock(state->windows_mutex);
  for (const WindowEntry& entry : state->windows) {
    // Copies only the label and serial and leaves the widget pointers alone, which keeps this
    // usable from any thread.
    if (entry.label == label) return WindowHandle{state, entry.label, entry.serial};
  }
  return std::nullopt;
}

base::Result<std::vector<base::Cookie>> read_cookies(const WindowHandle& window,
                                                     std::string_view url) {
  // Without this check the wait below would also return nothing here, and the caller would be told
  // that the store did not answer.
  if (on_main_thread()) return base::Error{"cookies cannot be awaited on the main thread"};
  std::optional<Cookies> answer =
      invoke_on_main_and_wait<Cookies>([window, target = std::string(url)](CookieReply reply) {
        WebKitWebView* view = view_of(window);
        if (view == nullptr) {
          reply(base::Error{"the window has closed"});
          return;
        }
        WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(
            webkit_web_view_get_website_data_manager(view));
        webkit_cookie_manager_get_cookies(cookies, target.c_str(), nullptr, cookies_received_cb,
                                          new CookieReply(std::move(reply)));
      });
  // Empty when the reply was dropped uncalled; a failure that WebKit reports arrives as an error
  // inside the answer.
  if (!answer) return base::Error{"the cookie store did not answer"};
  return std::move(*answer);
}

}  // namespace shell
