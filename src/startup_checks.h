#pragma once

#include "shell/application.h"

// What the first window needs but the toolkit's start does not: the data
// directory's check (cookie store included), the sandbox probe and the
// removal of partial downloads that ended runs left. Started on a thread of
// its own at once, so that it runs while the toolkit starts; the planner it
// returns waits for it when the first window opens.
shell::WebContextPlanner start_startup_checks();
