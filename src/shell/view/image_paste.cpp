/*
 * Adds the image paste script to all frames through add_world_script, with no message handler.
 */
#include "shell/view/image_paste.h"

#include "shell/view/frame_world.h"

namespace shell {

void install_image_paste(WebKitUserContentManager* manager) {
  add_world_script(manager, IMAGE_PASTE_SCRIPT, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES);
}

}  // namespace shell
