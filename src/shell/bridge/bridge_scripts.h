#pragma once

#include <string_view>

namespace shell {

// The bridge's scripts, embedded at build time from the .js files beside this
// header. Placeholders @OBJECT@, @FLAG@ and @HANDLER@ are filled in by the
// bridge before the scripts are installed.

// Page world, top-level document: the invoke function and the flag. Requests
// and answers travel as window messages to the window itself.
extern const std::string_view BRIDGE_PAGE_SCRIPT;

// Bridge world, top-level document: forwards requests that the top-level
// document posted to itself, and posts each answer back. Messages from frames
// have another source and are ignored, so they are never credited to the
// top-level document.
extern const std::string_view BRIDGE_RELAY_SCRIPT;

}  // namespace shell
