// Shows one page in a real web view with the page bridge installed, under a
// grant table that also opens a probe facility to local content in the
// window "main" (and its echo to remote content under "/granted/" on
// 127.0.0.1), and prints what the page reports.
//
//   bridge_view_driver WINDOW_LABEL BASE_URI PAGE_FILE
//
// The page is loaded as HTML with BASE_URI as its address, so that the
// committed URI (and with it the content's origin) is whatever the test says.
// The page reports by putting JSON in its root element's "data-report"
// attribute and then setting its title to "REPORT" (titles are cut short, so
// the JSON does not go there); the driver prints that JSON on standard output
// and exits 0, or exits 2 after 30 seconds without a report.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "config/build_configuration.h"
#include "glib/error_owner.h"
#include "glib/object_owner.h"
#include "glib/string_owner.h"
#include "shell/app/application_state.h"
#include "shell/bridge/page_bridge.h"

namespace {

constexpr std::string_view REPORT_TITLE = "REPORT";

void add_local_main_grant(config::GrantTable& table, const std::string& command) {
  config::CommandGrant grant;
  grant.command = command;
  grant.origin = config::GrantOrigin::Local;
  grant.window_patterns = {"main"};
  table.allow[command].push_back(grant);
}

void add_remote_main_grant(config::GrantTable& table, const std::string& command,
                           const std::string& url_pattern) {
  config::CommandGrant grant;
  grant.command = command;
  grant.origin = config::GrantOrigin::Remote;
  grant.remote_url_pattern = url_pattern;
  grant.window_patterns = {"main"};
  table.allow[command].push_back(grant);
}

base::Plugin probe_plugin() {
  base::Plugin plugin;
  plugin.name = "probe";
  plugin.handlers["echo"] = [](const base::PageRequest& request) -> base::Result<std::string> {
    return "{\"operation\":\"" + request.operation + "\",\"arguments\":" + request.arguments_json +
           "}";
  };
  plugin.handlers["fails"] = [](const base::PageRequest&) -> base::Result<std::string> {
    return base::Error{"probe failed on purpose"};
  };
  plugin.handlers["answers_garbage"] = [](const base::PageRequest&) -> base::Result<std::string> {
    return std::string("{not json");
  };
  return plugin;
}

void report_read(GObject* source, GAsyncResult* result, gpointer) {
  glib::ErrorOwner error;
  auto value = glib::adopt_object(
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, error.out()));
  if (!value) {
    std::cerr << "cannot read the report: " << error.message() << std::endl;
    std::exit(3);
  }
  glib::StringOwner text(jsc_value_to_string(value.get()));
  std::cout << text.get() << std::endl;
  // The engine keeps process-wide data that it never frees; tearing it down
  // would only make a leak checker report the libraries, so end here.
  std::_Exit(0);
}

void title_changed(WebKitWebView* view, GParamSpec*, gpointer) {
  const char* title = webkit_web_view_get_title(view);
  if (title == nullptr || std::string_view(title) != REPORT_TITLE) return;
  const char* read = "document.documentElement.getAttribute('data-report')";
  webkit_web_view_evaluate_javascript(view, read, -1, nullptr, nullptr, nullptr, report_read,
                                      nullptr);
}

gboolean give_up(gpointer) {
  std::cerr << "no report within 30 s" << std::endl;
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  const bool remote_grant = argc == 4;
  if (argc != 4 && !(argc == 5 && std::string_view(argv[4]) == "--no-remote-grant")) {
    std::cerr << "usage: bridge_view_driver WINDOW_LABEL BASE_URI PAGE_FILE [--no-remote-grant]"
              << std::endl;
    return 64;
  }
  std::ifstream file(argv[3]);
  std::stringstream page;
  page << file.rdbuf();
  if (!file) {
    std::cerr << "cannot read " << argv[3] << std::endl;
    return 66;
  }

  gtk_init(nullptr, nullptr);

  static config::BuildConfiguration configuration = config::build_configuration();
  add_local_main_grant(configuration.permissions.grants, "plugin:probe|echo");
  add_local_main_grant(configuration.permissions.grants, "plugin:probe|fails");
  add_local_main_grant(configuration.permissions.grants, "plugin:probe|answers_garbage");
  if (remote_grant) {
    add_remote_main_grant(configuration.permissions.grants, "plugin:probe|echo",
                          "http://127.0.0.1:*/granted/*");
  }

  static shell::ApplicationState app;
  app.configuration = &configuration;
  app.plugins.push_back(probe_plugin());

  auto manager = glib::adopt_object(webkit_user_content_manager_new());
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", manager.get(), nullptr));
  // The sender as the program's window owner gives it: the window's label and
  // the origin of the document the view committed.
  static std::optional<std::string> committed;
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer) {
                     if (event != WEBKIT_LOAD_COMMITTED) return;
                     const char* uri = webkit_web_view_get_uri(v);
                     committed = uri != nullptr ? std::optional<std::string>(uri) : std::nullopt;
                   }),
                   nullptr);
  g_signal_connect(view, "load-failed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar* uri, GError*, gpointer) {
                     return gboolean(shell::is_unserved_local_address(uri));
                   }),
                   nullptr);
  const std::string label = argv[1];
  shell::install_page_bridge(manager.get(), app, [label] {
    std::optional<std::string_view> uri;
    if (committed) uri = *committed;
    return config::RequestSender{label, label, config::content_origin_of(uri)};
  });

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);

  g_signal_connect(view, "notify::title", G_CALLBACK(title_changed), nullptr);
  g_timeout_add_seconds(30, give_up, nullptr);
  webkit_web_view_load_html(view, page.str().c_str(), argv[2]);
  gtk_main();
  return 1;
}
