/*
 * Calls started_ whenever the editing script posts a message, from whichever frame; what the
 * message holds is ignored.
 */
#include "shell/view/editing_start.h"

#include <utility>

#include "shell/view/frame_world.h"

namespace shell {
namespace {

constexpr const char* EDITING_HANDLER = "editing";

}  // namespace

EditingStart::EditingStart(WebKitUserContentManager* manager, std::function<void()> started)
    : manager_(manager), started_(std::move(started)) {
  add_frame_script(manager_, EDITING_HANDLER, EDITING_START_SCRIPT, G_CALLBACK(told_cb), this);
}

// The handler was connected with `this` as its data; left connected, a later message would call
// into a destroyed object.
EditingStart::~EditingStart() { g_signal_handlers_disconnect_by_data(manager_, this); }

void EditingStart::told_cb(WebKitUserContentManager* /*manager*/,
                           WebKitJavascriptResult* /*result*/, gpointer data) {
  static_cast<EditingStart*>(data)->started_();
}

}  // namespace shell
