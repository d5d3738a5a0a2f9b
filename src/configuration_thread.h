#pragma once

#include "config/build_configuration.h"

// The "context thread" is the short-lived thread that builds the application's
// configuration (its context) before the toolkit starts: it has an 8 MiB stack
// and the caller waits for it. The record lives until the process ends.
const config::BuildConfiguration& build_configuration_on_context_thread();
