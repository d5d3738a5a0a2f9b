#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/cookie.h"
#include "base/result.h"
#include "shell/app/application.h"

namespace shell {

// An absolute URL that parsed.
struct Url {
  std::string text;
};

base::Result<Url> parse_url(std::string_view text);

struct LogicalSize {
  int width;
  int height;
};

// Describes a top-level window whose only content is a web view.
struct WebViewWindowOptions {
  std::string label;
  Url url;
  std::string title;
  std::string user_agent;
  LogicalSize inner_size{800, 600};
  std::optional<LogicalSize> min_inner_size;
  bool centered = false;
  // Shows a document (a PDF) beside the page that linked to it.
  bool document = false;
};

// Names a window; dropping it leaves the window open. It stays a valid value
// after the window closes, and operations on it then fail.
struct WindowHandle {
  ApplicationState* app;
  std::string label;
  std::uint64_t serial;
};

// Main thread only. Returns once the window and its web view exist; the page
// load is not awaited.
base::Result<WindowHandle> create_window(Application& application,
                                         const WebViewWindowOptions& options);

// Any thread. Nothing when no open window carries the label.
std::optional<WindowHandle> find_window(const AppHandle& app, std::string_view label);

// Every cookie that the window's web view would send to the URL, script-hidden
// ones too, in the store's order. Runs on the main thread while the calling
// thread waits without a time limit; must not be called on the main thread.
base::Result<std::vector<base::Cookie>> read_cookies(const WindowHandle& window,
                                                     std::string_view url);

}  // namespace shell
