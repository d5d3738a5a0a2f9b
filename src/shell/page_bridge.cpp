/*
 * Gives a view's content manager each plugin's page script, to run at document start in the top
 * frame only.
 */
#include "shell/page_bridge.h"

namespace shell {

void install_page_bridge(WebKitUserContentManager* manager, WebKitWebView* /*view*/,
                         const ApplicationState& app) {
  for (const Plugin& plugin : app.plugins) {
    if (plugin.page_script.empty()) continue;
    WebKitUserScript* script = webkit_user_script_new(
        plugin.page_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    // The manager holds its own reference, so ours is dropped here.
    webkit_user_script_unref(script);
  }
}

}  // namespace shell
