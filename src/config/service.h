#pragma once

#include <string_view>

namespace config {

// Origin of the hosted service: scheme, host and optional port, no trailing
// slash. Each executable links the definition it was configured with: the
// shipped program's is fixed at build time; the test build's is its build-time
// test origin unless the environment moves it to another loopback origin
// (test_service_origin.cpp.in), so that test runs side by side each serve
// their own port.
std::string_view service_origin();

}  // namespace config

// The user agent of the web view and of the feed client, replacing the
// engine's own completely. It names a common desktop browser on Windows, not
// the real system and engine, because the hosted application serves its full
// desktop interface to the browsers it recognises and a reduced or
// "unsupported browser" page to others; the service tells the client apart by
// the trailing VidranaDesktop token.
inline constexpr std::string_view DESKTOP_USER_AGENT =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/126.0.0.0 Safari/537.36 VidranaDesktop/1.0";

// The window label by which other threads find the application's only window.
inline constexpr std::string_view MAIN_WINDOW_LABEL = "main";
