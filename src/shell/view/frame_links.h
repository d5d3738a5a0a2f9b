#pragma once

// Inside the shell only: which link navigations are a frame's own.

#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// Embedded at build time from frame_links.js.
extern const std::string_view FRAME_LINKS_SCRIPT;

// The engine does not say which frame a navigation is for. A script in every
// frame tells this part of a click on a link that loads in its own frame; the
// navigation that click starts is then the frame's, not the page's. One view
// each; held by its owner.
class FrameLinks {
 public:
  explicit FrameLinks(WebKitUserContentManager* manager);
  ~FrameLinks();
  FrameLinks(const FrameLinks&) = delete;
  FrameLinks& operator=(const FrameLinks&) = delete;

  // Whether a link navigation to `uri` is the one a frame's click just
  // started; a told click counts once.
  bool take(std::string_view uri);

 private:
  static void told_cb(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer);

  WebKitUserContentManager* manager_;  // held by the view, which outlives this
  struct Click {
    std::string uri;
    gint64 at_us;
  };
  std::optional<Click> last_;
};

}  // namespace shell
