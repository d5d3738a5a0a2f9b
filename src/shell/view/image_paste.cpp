#include "shell/view/image_paste.h"

#include <string>

#include "shell/webkit_owners.h"

namespace shell {
namespace {

constexpr const char* IMAGE_PASTE_WORLD = "vidrana-image-paste";

}  // namespace

void install_image_paste(WebKitUserContentManager* manager) {
  std::string source(IMAGE_PASTE_SCRIPT);
  UserScriptOwner script(webkit_user_script_new_for_world(
      source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, IMAGE_PASTE_WORLD, nullptr, nullptr));
  webkit_user_content_manager_add_script(manager, script.get());
}

}  // namespace shell
