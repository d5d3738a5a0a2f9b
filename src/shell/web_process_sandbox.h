#pragma once

#include <webkit2/webkit2.h>

namespace shell {

// Confines the context's web processes with the engine's sandbox when this
// system lets bubblewrap make its namespaces; otherwise says so in one line on
// standard error and leaves them unconfined, rather than show a window whose
// web process cannot start. Call before the context's first web process.
void confine_web_processes(WebKitWebContext* context);

}  // namespace shell
