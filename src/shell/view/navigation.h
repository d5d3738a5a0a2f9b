#pragma once

// Inside the shell only: where a view's navigations, answers and new windows
// go.

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

namespace shell {

struct ApplicationState;
struct WebViewWindowOptions;
class Activation;
class DesktopHandout;
class FrameLinks;

// What the navigation has the view's owner do: the windows only the one
// factory makes, and what other parts carry out.
struct NavigationHooks {
  // A second window of ours whose view is related to this one; its view.
  std::function<WebKitWebView*()> open_related_window;
  // A window of ours for a page the user asked to see beside this one.
  std::function<void(const std::string& uri)> open_own_window;
  // A window of ours for a document the page made (blob:), titled so: related
  // to this view, whose process holds it.
  std::function<void(const std::string& uri, const std::string& title)> open_made_document;
  // The answer about to be handed over as a download is a document to show
  // in a window of ours, titled so.
  std::function<void(const std::string& uri, const std::string& title, const std::string& mime)>
      show_answer_beside;
  // This window shows a document from now on.
  std::function<void(const std::string& filename, const std::string& uri)> become_document;
  // The service answered with a gateway's error, shown as it came.
  std::function<void(const std::string& uri)> gateway_error;
  // The engine says a view the page opened may be shown.
  std::function<void()> show_window;
};

// Carries out what src/page decides about the navigations, answers and new
// windows a page asks for, asking the activation part what needs a press.
// One per view; held by its owner, which outlives it and whose committed
// address and options it reads.
class ViewNavigation {
 public:
  ViewNavigation(ApplicationState& app, WebKitWebView* view, const WebViewWindowOptions& options,
                 const std::optional<std::string>& committed_uri, bool page_opened,
                 Activation& activation, FrameLinks& frame_links, DesktopHandout& handout,
                 NavigationHooks hooks);
  ~ViewNavigation();
  ViewNavigation(const ViewNavigation&) = delete;
  ViewNavigation& operator=(const ViewNavigation&) = delete;

 private:
  enum class Route { Navigation, NewWindowPolicy, CreateWindow };
  static gboolean decide_policy_cb(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                   gpointer);
  static GtkWidget* create_cb(WebKitWebView*, WebKitNavigationAction*, gpointer);
  static void ready_to_show_cb(WebKitWebView*, gpointer);
  bool carry_out_navigation(WebKitNavigationAction* action, Route route);
  bool decide_response(WebKitResponsePolicyDecision* decision);
  std::optional<std::string> top_origin() const;

  ApplicationState& app_;
  WebKitWebView* view_;
  const WebViewWindowOptions& options_;
  const std::optional<std::string>& committed_uri_;
  bool page_opened_;
  Activation& activation_;
  FrameLinks& frame_links_;
  DesktopHandout& handout_;
  NavigationHooks hooks_;
};

}  // namespace shell
