#pragma once

// Inside the shell only: the one script world of ours in a page's frames.
// The parts whose scripts run beside the page's share it, so that a frame
// carries one world of ours, not one per part.

#include <webkit2/webkit2.h>

#include <string_view>

namespace shell {

inline constexpr const char* FRAME_WORLD = "vidrana-frames";

// Runs `source` at the start of the documents of `frames` in our world.
void add_world_script(WebKitUserContentManager* manager, std::string_view source,
                      WebKitUserContentInjectedFrames frames);

// Runs `source` at the start of every frame's document in our world, and
// calls `told` with `data` for each message the script posts to `handler`.
void add_frame_script(WebKitUserContentManager* manager, const char* handler,
                      std::string_view source, GCallback told, gpointer data);

}  // namespace shell
