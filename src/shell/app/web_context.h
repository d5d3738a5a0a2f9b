#pragma once

// Inside the shell only: the one web context every web view shares.

#include <webkit2/webkit2.h>

namespace shell {

struct ApplicationState;

// Made on first use from the application's plan: its data directory (or
// nothing kept), the sandbox, the engine tuning and the downloads. Main
// thread only.
WebKitWebContext* shared_web_context(ApplicationState& app);

// Spelling in the user's languages, once the first page is in: called when a
// load finishes, and by a timer set when the context is made. Main thread
// only.
void turn_on_spelling(ApplicationState& app);

}  // namespace shell
