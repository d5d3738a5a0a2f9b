#pragma once

// Inside the shell only: the first time the user may type in a view.

#include <webkit2/webkit2.h>

#include <functional>
#include <string_view>

namespace shell {

// Embedded at build time from editing_start.js.
extern const std::string_view EDITING_START_SCRIPT;

// What only typing needs (the spelling dictionaries) is readied when it is
// about to be used, not at start. A script of ours in every frame tells this
// part when a field, a text area or an editable element first takes the
// focus in its document; each time it calls `started`, which makes a second
// call cheap. (A key pressed in the view is the owner's to tell.) One per
// view; held by its owner.
class EditingStart {
 public:
  EditingStart(WebKitUserContentManager* manager, std::function<void()> started);
  ~EditingStart();
  EditingStart(const EditingStart&) = delete;
  EditingStart& operator=(const EditingStart&) = delete;

 private:
  static void told_cb(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer);

  WebKitUserContentManager* manager_;  // held by the view, which outlives this
  std::function<void()> started_;
};

}  // namespace shell
