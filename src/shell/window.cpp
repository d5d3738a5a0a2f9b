/*
 * Opens GTK windows, each around one web view, and keeps a mutex-guarded list of them in
 * ApplicationState. The first create_window also builds the web context that later windows share,
 * with its session on disk when the data directory can be used. Each window gets a serial, which
 * its handles carry, and both the destroy handler and the cookie lookup find the list entry by it.
 * Cookies are read from another thread: the request hops to the main thread, and the caller blocks
 * until the callback replies.
 */
#include "shell/window.h"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <ctime>
#include <memory>

#include "config/data_directory.h"
#include "config/private_data_directory.h"
#include "glib/error_owner.h"
#include "glib/object_owner.h"
#include "glib/uri_owner.h"
#include "shell/application_state.h"
#include "shell/engine_tuning.h"
#include "shell/main_thread.h"
#include "shell/page_behaviour_hooks.h"
#include "shell/page_bridge.h"
#include "shell/web_process_sandbox.h"

namespace shell {
namespace {

// The view points into the process environment, so it must be used before that variable changes. A
// variable set to an empty string comes back as an empty view, not as nullopt.
std::optional<std::string_view> environment(const char* name) {
  const char* value = g_getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string_view(value);
}

// Three outcomes: no directory could be named, so no data manager is passed; the directory was
// refused for a session, so an ephemeral manager keeps everything in memory; otherwise data, cache
// and cookies all live under that one directory.
WebKitWebContext* create_web_context(const config::BuildConfiguration& configuration) {
  const char* home = g_get_home_dir();
  std::optional<std::string> directory = config::web_data_directory(
      environment("XDG_DATA_HOME"),
      home != nullptr ? std::optional<std::string_view>(home) : std::nullopt,
      configuration.identity.identifier);
  if (!directory) return new_tuned_web_context(nullptr);

  config::PreparedDataDirectory prepared =
      config::prepare_data_directory(*directory, geteuid(), std::time(nullptr));
  for (const std::string& note : prepared.notes) g_printerr("%s\n", note.c_str());
  if (!prepared.keep_session) {
    auto ephemeral = glib::adopt_object(webkit_website_data_manager_new_ephemeral());
    return new_tuned_web_context(ephemeral.get());
  }
  auto data_manager = glib::adopt_object(
      webkit_website_data_manager_new("base-data-directory", directory->c_str(),
                                      "base-cache-directory", directory->c_str(), nullptr));
  // Cookies need this call of their own: the base directories alone do not make the cookie manager
  // write them to disk.
  std::string cookie_file = *directory + "/cookies";
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(data_manager.get()), cookie_file.c_str(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return new_tuned_web_context(data_manager.get());
}

// Signal data for one window, allocated in create_window and deleted by window_destroyed_cb. It
// carries the serial rather than a pointer to the entry, since the vector moves its entries as it
// grows or shrinks.
struct DestroyedWindow {
  ApplicationState* app;
  std::uint64_t serial;
};

void window_destroyed_cb(GtkWidget* /*widget*/, gpointer data) {
  auto* destroyed = static_cast<DestroyedWindow*>(data);
  ApplicationState* app = destroyed->app;
  bool last = false;
  {
    std::lock_guard lock(app->windows_mutex);
    std::erase_if(app->windows,
                  [&](const WindowEntry& entry) { return entry.serial == destroyed->serial; });
    // Secondary windows do not keep the application running: with one primary and two secondary
    // windows open, closing the primary leaves no primary entry, so this is true and the main loop
    // quits.
    last = std::none_of(app->windows.begin(), app->windows.end(),
                        [](const WindowEntry& entry) { return !entry.secondary; });
  }
  delete destroyed;
  // Runs after the lock is released, so that an event handler can call find_window, which takes
  // the same mutex.
  if (last) {
    app->on_event(RunEvent::ExitRequested);
    gtk_main_quit();
  }
}

// Main thread only. Null when the window has closed meanwhile.
WebKitWebView* view_of(const WindowHandle& window) {
  std::lock_guard lock(window.app->windows_mutex);
  for (const WindowEntry& entry : window.app->windows) {
    if (entry.serial == window.serial) return entry.view;
  }
  return nullptr;
}

using Cookies = base::Result<std::vector<base::Cookie>>;
using CookieReply = std::function<void(Cookies)>;

void cookies_received_cb(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes back the reply that read_cookies allocated, so it is freed on the error path as well.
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
  g_list_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
  (*reply)(std::move(found));
}

}  // namespace

// The parse is only a check: the text is kept as given, not normalised. It must be absolute, so
// "example.com/a" fails for want of a scheme. The copy gives GLib the terminating null that a
// string_view does not promise.
base::Result<Url> parse_url(std::string_view text) {
  std::string owned(text);
  glib::ErrorOwner error;
  glib::UriOwner uri(g_uri_parse(owned.c_str(), G_URI_FLAGS_NONE, error.out()));
  if (!uri) return base::Error{"invalid URL '" + owned + "': " + error.message()};
  return Url{std::move(owned)};
}

base::Result<WindowHandle> create_window(Application& application,
                                         const WebViewWindowSpec& options) {
  ApplicationState* app = application.state;
  {
    std::lock_guard lock(app->windows_mutex);
    // A label is unique among open windows only; once a window is destroyed its entry goes and the
    // label can be used again.
    for (const WindowEntry& entry : app->windows) {
      if (entry.label == options.label) {
        return base::Error{"a window with label '" + options.label + "' already exists"};
      }
    }
  }
  // Done once, before the first view exists, because the sandbox has to be set before the context
  // starts a web process.
  if (app->web_context == nullptr) {
    app->web_context = create_web_context(*app->configuration);
    confine_web_processes(app->web_context);
    install_downloads(app->web_context, *app);
  }

  auto settings = glib::adopt_object(webkit_settings_new());
  webkit_settings_set_user_agent(settings.get(), options.user_agent.c_str());
  auto content_manager = glib::adopt_object(webkit_user_content_manager_new());
  // Floating: the window takes the view over when it is added below.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app->web_context,
                                            "user-content-manager", content_manager.get(),
                                            "settings", settings.get(), nullptr));
  install_page_bridge(content_manager.get(), view, *app);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), options.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), options.inner_size.width,
                              options.inner_size.height);
  if (options.min_inner_size) {
    GdkGeometry geometry{};
    geometry.min_width = options.min_inner_size->width;
    geometry.min_height = options.min_inner_size->height;
    // Only the minimum size is flagged as set, so GTK ignores the zeroes in the other geometry
    // fields.
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
  if (options.centered) gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

  WindowHandle handle{app, options.label, 0};
  {
    std::lock_guard lock(app->windows_mutex);
    // The serial tells apart windows that reuse a label: if "main" closes with serial 4 and
    // reopens with 5, a handle to the first finds no view instead of reaching the second.
    handle.serial = app->next_serial++;
    app->windows.push_back(WindowEntry{options.label, handle.serial, window, view});
  }
  auto* destroyed = new DestroyedWindow{app, handle.serial};
  g_signal_connect(window, "destroy", G_CALLBACK(window_destroyed_cb), destroyed);
  attach_page_behaviour(window, view, *app);
  // Load before showing. Shown before its first load, the view's web process
  // is taken for one without a visible page: the engine then pings it over
  // IPC 20 s after the load and again after every doubled interval, waking
  // both processes while the page sits idle in plain view.
  webkit_web_view_load_uri(view, options.url.text.c_str());
  gtk_widget_show_all(window);
  return handle;
}

// The handle identifies the window without keeping it open, so it may already be stale when the
// caller uses it.
std::optional<WindowHandle> find_window(const AppHandle& app, std::string_view label) {
  ApplicationState* state = app.state();
  std::lock_guard lock(state->windows_mutex);
  for (const WindowEntry& entry : state->windows) {
    if (entry.label == label) return WindowHandle{state, entry.label, entry.serial};
  }
  return std::nullopt;
}

base::Result<std::vector<base::Cookie>> read_cookies(const WindowHandle& window,
                                                     std::string_view url) {
  // The reply is delivered by the main loop, so blocking that thread here would hold up the very
  // answer being waited for.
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
        // The reply moves to the heap because the request finishes after this lambda has returned;
        // cookies_received_cb owns it from here.
        webkit_cookie_manager_get_cookies(cookies, target.c_str(), nullptr, cookies_received_cb,
                                          new CookieReply(std::move(reply)));
      });
  if (!answer) return base::Error{"the cookie store did not answer"};
  return std::move(*answer);
}

}  // namespace shell
