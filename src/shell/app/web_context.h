#pragma once

// Inside the shell only: the one web context every web view shares.

#include <webkit2/webkit2.h>

namespace shell {

struct ApplicationState;

// Made on first use from the application's plan: its data directory (or
// nothing kept), the sandbox, the engine tuning and the downloads. Main
// thread only.
WebKitWebContext* shared_web_context(ApplicationState& app);

// Spelling in the user's languages, once the user is about to type: called
// on the first key pressed in a view and the first focus of something to type
// in. Its dictionaries cost some 7 MiB and take the main thread for tens of
// ms, which no one who never types should pay. Cheap once on. Main thread
// only.
void turn_on_spelling(ApplicationState& app);

}  // namespace shell
