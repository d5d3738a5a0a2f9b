#include "setup_application.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/fatal.h"
#include "config/identity.h"
#include "config/service.h"
#include "feed/feed_poller.h"
#include "notify/action_notice.h"
#include "notify/launcher_entry.h"
#include "shell/app/page_behaviour.h"
#include "shell/app/window.h"

namespace {

constexpr shell::LogicalSize MAIN_WINDOW_SIZE{1360, 860};
constexpr shell::LogicalSize MAIN_WINDOW_MIN_SIZE{900, 600};

// What the poller reads cookies through: the main window found by its label
// at each call, so that the poller holds no window of its own.
feed::CookieReader main_window_cookies(shell::AppHandle app) {
  return [app](std::string_view url) -> base::Result<std::vector<base::Cookie>> {
    std::optional<shell::WindowHandle> window = shell::find_window(app, MAIN_WINDOW_LABEL);
    if (!window) return base::Error{"the main window is not open"};
    return shell::read_cookies(*window, url);
  };
}

}  // namespace

base::Status setup_application(shell::Application& application) {
  base::Result<shell::Url> origin = shell::parse_url(config::service_origin());
  if (!origin) base::fatal_error(origin.error().description);

  shell::PageBehaviour behaviour;
  behaviour.service_origin = std::string(config::service_origin());
  behaviour.tell_user = notify::deliver_notice_with_actions;
  behaviour.show_download_progress = notify::publish_launcher_progress;
  shell::set_page_behaviour(application, std::move(behaviour));

  shell::WebViewWindowOptions options;
  options.label = std::string(MAIN_WINDOW_LABEL);
  options.url = origin.value();
  options.title = std::string(PRODUCT_NAME);
  options.user_agent = std::string(DESKTOP_USER_AGENT);
  options.inner_size = MAIN_WINDOW_SIZE;
  options.min_inner_size = MAIN_WINDOW_MIN_SIZE;
  options.centered = true;

  base::Result<shell::WindowHandle> window = shell::create_window(application, options);
  if (!window) return window.error();
  // The handle is dropped here; whoever needs the window finds it by label.
  feed::start_feed_poller(main_window_cookies(shell::application_handle(application)));
  return base::success();
}
