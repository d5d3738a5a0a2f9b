#pragma once

// Inside the shell only: what every web view of the application gets at
// document start, and the way page requests reach native code.

#include <webkit2/webkit2.h>

#include "shell/application_state.h"

namespace shell {

void install_page_bridge(WebKitUserContentManager* manager, WebKitWebView* view,
                         const ApplicationState& app);

}  // namespace shell
