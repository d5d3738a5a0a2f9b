// No dead ends: a page that cannot be loaded is replaced by a page of ours
// that says why, offers a retry and retries by itself (when the network comes
// back, and with a backoff meanwhile); a view whose web process died reloads,
// up to a bound. The decisions are page::next_recovery_actions'; here they
// are carried out.

#include "shell/view/load_recovery.h"

#include <utility>

#include "page/load_failure_class.h"
#include "page/navigation_decision.h"
#include "shell/bridge/page_bridge.h"

namespace shell {
namespace {

page::LoadErrorKind kind_of(const GError* error) {
  if (error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_DOWNLOAD_ERROR ||
      error->domain == WEBKIT_PLUGIN_ERROR) {
    return page::LoadErrorKind::TurnedAway;
  }
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
    return page::LoadErrorKind::Cancelled;
  }
  if (error->domain == G_TLS_ERROR) return page::LoadErrorKind::Certificate;
  if (error->domain == G_RESOLVER_ERROR) return page::LoadErrorKind::NameNotResolved;
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED)) {
    return page::LoadErrorKind::ConnectionRefused;
  }
  return page::LoadErrorKind::Other;
}

page::CertificateErrors certificate_errors_of(GTlsCertificateFlags flags) {
  page::CertificateErrors errors;
  errors.unknown_issuer = (flags & G_TLS_CERTIFICATE_UNKNOWN_CA) != 0;
  errors.other_name = (flags & G_TLS_CERTIFICATE_BAD_IDENTITY) != 0;
  errors.not_yet_valid = (flags & G_TLS_CERTIFICATE_NOT_ACTIVATED) != 0;
  errors.expired = (flags & G_TLS_CERTIFICATE_EXPIRED) != 0;
  errors.revoked = (flags & G_TLS_CERTIFICATE_REVOKED) != 0;
  constexpr unsigned named = G_TLS_CERTIFICATE_UNKNOWN_CA | G_TLS_CERTIFICATE_BAD_IDENTITY |
                             G_TLS_CERTIFICATE_NOT_ACTIVATED | G_TLS_CERTIFICATE_EXPIRED |
                             G_TLS_CERTIFICATE_REVOKED;
  errors.other = (static_cast<unsigned>(flags) & ~named) != 0;
  return errors;
}

// Kept on the history entry: a page the back-forward cache brings back gets
// no answer of its own, and reloading it sends its form again all the same.
constexpr const char* FROM_FORM_KEY = "vidrana-from-form";

bool came_from_form(WebKitWebView* view, std::optional<bool> answer_from_form) {
  WebKitBackForwardListItem* entry =
      webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view));
  if (!answer_from_form) {
    return entry != nullptr && g_object_get_data(G_OBJECT(entry), FROM_FORM_KEY) != nullptr;
  }
  if (entry != nullptr) {
    g_object_set_data(G_OBJECT(entry), FROM_FORM_KEY,
                      *answer_from_form ? GINT_TO_POINTER(1) : nullptr);
  }
  return *answer_from_form;
}

unsigned http_status_of(WebKitWebView* view) {
  WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
  WebKitURIResponse* response =
      resource != nullptr ? webkit_web_resource_get_response(resource) : nullptr;
  return response != nullptr ? webkit_uri_response_get_status_code(response) : 0;
}

page::RecoveryEvent event_of(page::RecoveryEvent::Type type, std::string uri = {}) {
  page::RecoveryEvent event{};
  event.type = type;
  event.uri = std::move(uri);
  return event;
}

}  // namespace

LoadRecovery::LoadRecovery(WebKitWebView* view,
                           std::function<void(const std::optional<std::string>&)> committed)
    : view_(view), committed_(std::move(committed)) {
  g_signal_connect(view_, "decide-policy", G_CALLBACK(note_response_cb), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(load_changed_cb), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(load_failed_cb), this);
  g_signal_connect(view_, "load-failed-with-tls-errors", G_CALLBACK(tls_failed_cb), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(web_process_terminated_cb), this);
  network_handler_ = g_signal_connect(g_network_monitor_get_default(), "network-changed",
                                      G_CALLBACK(network_changed_cb), this);
}

LoadRecovery::~LoadRecovery() {
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handler_disconnect(g_network_monitor_get_default(), network_handler_);
}

void LoadRecovery::gateway_error(const std::string& uri) {
  recover(event_of(page::RecoveryEvent::Type::GatewayError, uri));
}

void LoadRecovery::recover(const page::RecoveryEvent& event) {
  for (const page::RecoveryAction& action : page::next_recovery_actions(state_, event)) {
    switch (action.type) {
      case page::RecoveryAction::Type::ShowErrorPage: {
        std::string html = page::load_failure_page(action.uri, action.failure);
        error_page_uri_ = action.uri;
        webkit_web_view_load_alternate_html(view_, html.c_str(), action.uri.c_str(), nullptr);
        break;
      }
      case page::RecoveryAction::Type::ScheduleRetry:
        retry_ = glib::SourceOwner(g_timeout_add_seconds(action.delay_seconds, retry_due_cb, this));
        break;
      case page::RecoveryAction::Type::CancelRetry:
        retry_.reset();
        break;
      case page::RecoveryAction::Type::Load:
        webkit_web_view_load_uri(view_, action.uri.c_str());
        break;
      case page::RecoveryAction::Type::ScheduleCrashReload:
        crash_reload_ = glib::SourceOwner(
            g_timeout_add(action.delay_seconds * 1000, crash_reload_due_cb, this));
        break;
      case page::RecoveryAction::Type::Reload:
        // A process that ended before the commit of the view's first page
        // reached us leaves the engine no entry to reload, and a reload then
        // starts a process that shows nothing: that page is loaded again.
        if (webkit_back_forward_list_get_current_item(
                webkit_web_view_get_back_forward_list(view_)) == nullptr &&
            !crashed_uri_.empty()) {
          webkit_web_view_load_uri(view_, crashed_uri_.c_str());
        } else {
          webkit_web_view_reload(view_);
        }
        break;
    }
  }
}

gboolean LoadRecovery::retry_due_cb(gpointer data) {
  auto* recovery = static_cast<LoadRecovery*>(data);
  recovery->retry_.forget();
  recovery->recover(event_of(page::RecoveryEvent::Type::RetryDue));
  return G_SOURCE_REMOVE;
}

gboolean LoadRecovery::crash_reload_due_cb(gpointer data) {
  auto* recovery = static_cast<LoadRecovery*>(data);
  recovery->crash_reload_.forget();
  recovery->recover(event_of(page::RecoveryEvent::Type::CrashReloadDue));
  return G_SOURCE_REMOVE;
}

// The main frame's answer, before anything decides on it: whether a form's
// POST asked for it. A redirect after the POST (the usual answer to a form)
// is asked for with a GET, and reloading it sends nothing again.
gboolean LoadRecovery::note_response_cb(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                                        WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
  const char* method =
      webkit_uri_request_get_http_method(webkit_response_policy_decision_get_request(response));
  static_cast<LoadRecovery*>(data)->response_from_form_ =
      method != nullptr && g_ascii_strcasecmp(method, "POST") == 0;
  return FALSE;
}

void LoadRecovery::load_changed_cb(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* recovery = static_cast<LoadRecovery*>(data);
  // Each load tells anew how its answer was asked for.
  if (event == WEBKIT_LOAD_STARTED) recovery->response_from_form_.reset();
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const char* uri = webkit_web_view_get_uri(view);
  recovery->committed_(uri != nullptr ? std::optional<std::string>(uri) : std::nullopt);
  // Our failure page has no HTTP answer of its own; a page that loaded has.
  // Which of them committed cannot be told from the order of events: a user's
  // reload or a retry may replace our page before it commits.
  unsigned status = http_status_of(view);
  std::optional<std::string> awaited = std::exchange(recovery->error_page_uri_, std::nullopt);
  page::RecoveryEvent committed = event_of(page::RecoveryEvent::Type::Committed);
  std::optional<bool> answer_from_form = std::exchange(recovery->response_from_form_, std::nullopt);
  if (awaited && uri != nullptr && *awaited == uri && status == 0) {
    committed.commit = page::CommitKind::OurErrorPage;
    // It may take the history entry of the page that failed: ours answered no form.
    answer_from_form = false;
  } else if (status >= 502 && status <= 504) {
    committed.commit = page::CommitKind::GatewayError;
  }
  committed.from_form = came_from_form(view, answer_from_form);
  recovery->recover(committed);
}

gboolean LoadRecovery::load_failed_cb(WebKitWebView* /*view*/, WebKitLoadEvent /*event*/,
                                      gchar* uri, GError* error, gpointer data) {
  if (is_unserved_local_address(uri)) return TRUE;
  if (error == nullptr) return FALSE;
  std::optional<page::LoadFailure> failure = page::classify_load_failure(
      uri != nullptr ? uri : "", kind_of(error),
      g_network_monitor_get_network_available(g_network_monitor_get_default()));
  if (!failure) return FALSE;
  page::RecoveryEvent failed = event_of(page::RecoveryEvent::Type::LoadFailed, uri);
  failed.failure = *failure;
  static_cast<LoadRecovery*>(data)->recover(failed);
  return TRUE;
}

// A certificate that does not verify is never bypassed.
gboolean LoadRecovery::tls_failed_cb(WebKitWebView* /*view*/, gchar* uri,
                                     GTlsCertificate* /*certificate*/, GTlsCertificateFlags errors,
                                     gpointer data) {
  page::RecoveryEvent failed =
      event_of(page::RecoveryEvent::Type::LoadFailed, uri != nullptr ? uri : "");
  failed.failure = page::certificate_failure(certificate_errors_of(errors));
  static_cast<LoadRecovery*>(data)->recover(failed);
  return TRUE;
}

void LoadRecovery::network_changed_cb(GNetworkMonitor* /*monitor*/, gboolean available,
                                      gpointer data) {
  if (!available) return;
  static_cast<LoadRecovery*>(data)->recover(event_of(page::RecoveryEvent::Type::NetworkBack));
}

void LoadRecovery::web_process_terminated_cb(WebKitWebView* view,
                                             WebKitWebProcessTerminationReason reason,
                                             gpointer data) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  auto* recovery = static_cast<LoadRecovery*>(data);
  const char* uri = webkit_web_view_get_uri(view);
  recovery->crashed_uri_ = uri != nullptr ? uri : "";
  page::RecoveryEvent ended =
      event_of(page::RecoveryEvent::Type::WebProcessEnded, recovery->crashed_uri_);
  ended.now_ms = g_get_monotonic_time() / 1000;
  recovery->recover(ended);
}

}  // namespace shell
