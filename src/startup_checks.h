#pragma once

#include "shell/app/application.h"

// What the first window needs but the toolkit's start does not: the data
// directory's check (cookie store included) and the sandbox probe. Started on
// a thread of its own at once, so that it runs while the toolkit starts; the
// planner it returns waits for it when the first window opens. The same
// thread then removes the partial downloads that ended runs left.
shell::WebContextPlanner start_startup_checks();
