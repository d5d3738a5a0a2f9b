/*
 * Installs scripts in the shared script world; add_frame_script also connects their messages to a
 * callback.
 */
#include "shell/view/frame_world.h"

#include <string>

#include "shell/webkit_owners.h"

namespace shell {

void add_world_script(WebKitUserContentManager* manager, std::string_view source,
                      WebKitUserContentInjectedFrames frames) {
  // A string_view need not end in a null byte, which the C call below relies on.
  std::string text(source);
  UserScriptOwner script(webkit_user_script_new_for_world(
      text.c_str(), frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, FRAME_WORLD, nullptr,
      nullptr));
  webkit_user_content_manager_add_script(manager, script.get());
}

void add_frame_script(WebKitUserContentManager* manager, const char* handler,
                      std::string_view source, GCallback told, gpointer data) {
  std::string signal = std::string("script-message-received::") + handler;
  // Connected before the handler is registered, so that no message can arrive with nobody
  // listening.
  g_signal_connect(manager, signal.c_str(), told, data);
  webkit_user_content_manager_register_script_message_handler_in_world(manager, handler,
                                                                       FRAME_WORLD);
  add_world_script(manager, source, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES);
}

}  // namespace shell
