// No dead ends: a page that cannot be loaded is replaced by a page of ours
// that says why, offers a retry and retries by itself (when the network comes
// back, and with a backoff meanwhile); a view whose web process died reloads.

#include <deque>
#include <string>

#include "glib/source_owner.h"
#include "page/load_recovery.h"
#include "page/navigation_decision.h"
#include "shell/page_behaviour_hooks.h"

namespace shell {
namespace {

constexpr const char* RECOVERY_DATA = "vidrana-recovery";
constexpr gint64 CRASH_MEMORY_US = 120 * G_USEC_PER_SEC;

struct Recovery {
  WebKitWebView* view = nullptr;
  std::string failed_uri;  // empty while the page is loaded
  unsigned failures = 0;
  bool error_page_pending = false;
  glib::SourceOwner retry;
  std::deque<gint64> crashes;
  glib::SourceOwner reload;
};

void free_recovery(gpointer data) { delete static_cast<Recovery*>(data); }

gboolean retry_cb(gpointer data) {
  auto* recovery = static_cast<Recovery*>(data);
  recovery->retry.forget();
  if (!recovery->failed_uri.empty()) {
    webkit_web_view_load_uri(recovery->view, recovery->failed_uri.c_str());
  }
  return G_SOURCE_REMOVE;
}

page::LoadFailure classify(const GError* error) {
  GNetworkMonitor* monitor = g_network_monitor_get_default();
  if (error->domain == G_TLS_ERROR) return page::LoadFailure::Certificate;
  if (!g_network_monitor_get_network_available(monitor)) return page::LoadFailure::Offline;
  if (error->domain == G_RESOLVER_ERROR) return page::LoadFailure::NotFound;
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED)) {
    return page::LoadFailure::Refused;
  }
  return page::LoadFailure::Other;
}

void show_failure(Recovery* recovery, const char* uri, page::LoadFailure failure) {
  recovery->failed_uri = uri;
  recovery->failures += 1;
  recovery->error_page_pending = true;
  std::string html = page::load_failure_page(uri, failure);
  webkit_web_view_load_alternate_html(recovery->view, html.c_str(), uri, nullptr);
  recovery->retry = glib::SourceOwner(
      g_timeout_add_seconds(page::retry_delay_seconds(recovery->failures), retry_cb, recovery));
}

bool is_web_address(const char* uri) {
  return page::web_origin(uri != nullptr ? uri : "").has_value();
}

gboolean load_failed_cb(WebKitWebView* /*view*/, WebKitLoadEvent /*event*/, gchar* uri,
                        GError* error, gpointer data) {
  // Cancelled loads, navigations we turned away and downloads leave the page
  // as it is; so do addresses that are not web pages.
  if (error == nullptr || !is_web_address(uri)) return FALSE;
  if (error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_DOWNLOAD_ERROR ||
      error->domain == WEBKIT_PLUGIN_ERROR ||
      g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
    return FALSE;
  }
  show_failure(static_cast<Recovery*>(data), uri, classify(error));
  return TRUE;
}

// A certificate that does not verify is never bypassed.
gboolean tls_failed_cb(WebKitWebView* /*view*/, gchar* uri, GTlsCertificate* /*certificate*/,
                       GTlsCertificateFlags /*errors*/, gpointer data) {
  show_failure(static_cast<Recovery*>(data), uri, page::LoadFailure::Certificate);
  return TRUE;
}

void load_changed_cb(WebKitWebView* /*view*/, WebKitLoadEvent event, gpointer data) {
  auto* recovery = static_cast<Recovery*>(data);
  if (event != WEBKIT_LOAD_COMMITTED) return;
  if (recovery->error_page_pending) {
    recovery->error_page_pending = false;  // our own page
    return;
  }
  recovery->failed_uri.clear();
  recovery->failures = 0;
  recovery->retry.reset();
}

void network_changed_cb(GNetworkMonitor* /*monitor*/, gboolean available, gpointer data) {
  auto* recovery = static_cast<Recovery*>(g_object_get_data(G_OBJECT(data), RECOVERY_DATA));
  if (recovery == nullptr || !available || recovery->failed_uri.empty()) return;
  recovery->retry.reset();
  webkit_web_view_load_uri(recovery->view, recovery->failed_uri.c_str());
}

gboolean reload_cb(gpointer data) {
  auto* recovery = static_cast<Recovery*>(data);
  recovery->reload.forget();
  webkit_web_view_reload(recovery->view);
  return G_SOURCE_REMOVE;
}

void web_process_terminated_cb(WebKitWebView* /*view*/, WebKitWebProcessTerminationReason reason,
                               gpointer data) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  auto* recovery = static_cast<Recovery*>(data);
  gint64 now = g_get_monotonic_time();
  while (!recovery->crashes.empty() && now - recovery->crashes.front() > CRASH_MEMORY_US) {
    recovery->crashes.pop_front();
  }
  recovery->crashes.push_back(now);
  unsigned delay = page::crash_reload_delay_seconds(recovery->crashes.size());
  recovery->reload = glib::SourceOwner(g_timeout_add_seconds(delay, reload_cb, recovery));
}

}  // namespace

void attach_load_recovery(WebKitWebView* view) {
  auto* recovery = new Recovery;
  recovery->view = view;
  g_object_set_data_full(G_OBJECT(view), RECOVERY_DATA, recovery, free_recovery);
  g_signal_connect(view, "load-failed", G_CALLBACK(load_failed_cb), recovery);
  g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(tls_failed_cb), recovery);
  g_signal_connect(view, "load-changed", G_CALLBACK(load_changed_cb), recovery);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(web_process_terminated_cb), recovery);
  // Disconnected when the view goes.
  g_signal_connect_object(g_network_monitor_get_default(), "network-changed",
                          G_CALLBACK(network_changed_cb), view, GConnectFlags{});
}

}  // namespace shell
