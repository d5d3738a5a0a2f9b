#pragma once

#include <webkit2/webkit2.h>

namespace shell {

// A web context over `data_manager` (the engine's default store when null),
// set up for what this program is: one site, one window, open all day.
WebKitWebContext* new_tuned_web_context(WebKitWebsiteDataManager* data_manager);

}  // namespace shell
