#pragma once

#include "shell/app/application.h"

// The setup step: opens the main window on the service origin, then starts the
// feed poller. Called once on the main thread when the event loop is ready.
base::Status setup_application(shell::Application& application);
