#pragma once

#include "config/build_configuration.h"

// Builds the configuration on a thread of its own with an 8 MiB stack while
// the caller waits. The record lives until the process ends.
const config::BuildConfiguration& build_configuration_on_context_thread();
