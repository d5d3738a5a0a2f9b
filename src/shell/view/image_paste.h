#pragma once

// Inside the shell only: pasted images reach the page as files.

#include <webkit2/webkit2.h>

#include <string_view>

namespace shell {

// Embedded at build time from image_paste.js.
extern const std::string_view IMAGE_PASTE_SCRIPT;

// Into every frame of every page the manager's view shows, in our script
// world.
void install_image_paste(WebKitUserContentManager* manager);

}  // namespace shell
