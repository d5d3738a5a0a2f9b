#pragma once

// Inside the shell only: the user's presses in one view and which frame each
// landed in.

#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "page/user_activation.h"

namespace shell {

// Embedded at build time from activation.js.
extern const std::string_view ACTIVATION_SCRIPT;

// The engine's navigation actions name no frame. A script of ours in every
// frame tells this part where each press landed, and the address a request
// carries as its referrer tells which document asks; what only a press
// permits is decided on both. One per view; held by its owner, which tells
// it of each press the view gets.
class Activation {
 public:
  Activation(WebKitUserContentManager* manager, std::string service_origin);
  ~Activation();
  Activation(const Activation&) = delete;
  Activation& operator=(const Activation&) = delete;

  // A button or key press in the view.
  void note_press();

  // Whether the document `asker` of a view whose top document is on `top`
  // may have what `use` needs; `spend` uses the press up when it may.
  bool allows(page::ActivationUse use, bool engine_gesture, const std::optional<std::string>& asker,
              const std::optional<std::string>& top) const;
  bool spend(page::ActivationUse use, bool engine_gesture, const std::optional<std::string>& asker,
             const std::optional<std::string>& top);

  // A navigation to `uri` the view was asked for by `asker` and lets go
  // ahead: remembered when it would move the whole window to another site
  // unasked, should it be the top's. `history` is back, forward or reload;
  // `top` is the origin of the view's top document.
  void note_navigation(const std::string& uri, const std::optional<std::string>& asker,
                       bool history, bool engine_gesture, const std::optional<std::string>& top);
  // Whether the top document now answering is one `note_navigation`
  // remembered; forgotten either way once its answer comes.
  bool refuses_top_answer(WebKitURIRequest* request, bool top_document);

 private:
  page::ActivationRequest request(page::ActivationUse use, bool engine_gesture,
                                  const std::optional<std::string>& asker,
                                  const std::optional<std::string>& top) const;
  static void told_cb(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer);

  WebKitUserContentManager* manager_;  // held by the view, which outlives this
  std::string service_origin_;
  page::UserActivation activation_;
  // Navigations that would move the window unasked, by address, until their
  // answer says whether they were the top's.
  std::vector<std::string> unasked_moves_;
};

// The origin of a view's top document from the address it committed; none
// while it shows no web page (a window its opener has yet to fill).
std::optional<std::string> top_origin_of(const std::optional<std::string>& committed_uri);

// The origin of the document that made `request`, read from its referrer;
// none when the page withheld it.
std::optional<std::string> asker_of(WebKitURIRequest* request);

}  // namespace shell
