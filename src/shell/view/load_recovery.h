#pragma once

// Inside the shell only: a view's recovery from loads that fail and from the
// end of its web process.

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

#include "glib/source_owner.h"
#include "page/recovery_machine.h"

namespace shell {

// One per view. Watches the view's loads, its web process and the network
// itself, and carries out what page::next_recovery_actions decides: our page
// in place of one that failed, the retries, the reloads after a crash. It
// also keeps whether the page shown came from a form's POST. Made before its
// owner connects its own "decide-policy" handler: it notes how each answer
// was asked for before anything decides on it.
class LoadRecovery {
 public:
  // `committed` hears of each load that commits, with the view's address
  // then (none when it has none), before recovery acts on the commit.
  LoadRecovery(WebKitWebView* view,
               std::function<void(const std::optional<std::string>& uri)> committed);
  ~LoadRecovery();
  LoadRecovery(const LoadRecovery&) = delete;
  LoadRecovery& operator=(const LoadRecovery&) = delete;

  // The service answered the main frame with its own gateway error: the page
  // is shown, and retried as a failed load is.
  void gateway_error(const std::string& uri);
  // Whether the page shown came from a form's POST: reloading it sends the
  // form again, which only the user may choose.
  bool page_from_form() const { return state_.page_from_form; }

 private:
  void recover(const page::RecoveryEvent& event);
  static void load_changed_cb(WebKitWebView*, WebKitLoadEvent, gpointer);
  static gboolean load_failed_cb(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer);
  static gboolean tls_failed_cb(WebKitWebView*, gchar*, GTlsCertificate*, GTlsCertificateFlags,
                                gpointer);
  static void web_process_terminated_cb(WebKitWebView*, WebKitWebProcessTerminationReason,
                                        gpointer);
  static gboolean note_response_cb(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                   gpointer);
  static void network_changed_cb(GNetworkMonitor*, gboolean, gpointer);
  static gboolean retry_due_cb(gpointer);
  static gboolean crash_reload_due_cb(gpointer);

  WebKitWebView* view_;  // held by the owner, which outlives this
  std::function<void(const std::optional<std::string>&)> committed_;
  gulong network_handler_ = 0;

  page::RecoveryState state_;
  // Set while our own failure page is on its way: its commit is ours.
  std::optional<std::string> error_page_uri_;
  glib::SourceOwner retry_;
  glib::SourceOwner crash_reload_;
  // The address the view had when its web process ended.
  std::string crashed_uri_;
  // Whether the main frame's answer on its way came from a form's POST; its
  // commit says so to the recovery state. None when the load had no answer
  // (a page brought back from the back-forward cache).
  std::optional<bool> response_from_form_;
};

}  // namespace shell
