#pragma once

// Inside the shell only: the one web context every web view shares.

#include <webkit2/webkit2.h>

namespace shell {

struct ApplicationState;

// Made on first use from the application's plan: its data directory (or
// nothing kept), the sandbox, the engine tuning, the downloads and spelling.
// Main thread only.
WebKitWebContext* shared_web_context(ApplicationState& app);

}  // namespace shell
