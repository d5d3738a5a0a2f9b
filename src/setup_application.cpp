#include "setup_application.h"

#include <string>

#include "config/identity.h"
#include "config/service.h"
#include "feed/feed_poller.h"
#include "shell/fatal.h"
#include "shell/window.h"

namespace {

constexpr shell::LogicalSize MAIN_WINDOW_SIZE{1360, 860};
constexpr shell::LogicalSize MAIN_WINDOW_MIN_SIZE{900, 600};

}  // namespace

shell::Status setup_application(shell::Application& application) {
  shell::Result<shell::Url> origin = shell::parse_url(SERVICE_ORIGIN);
  if (!origin) shell::fatal_error(origin.error().description);

  shell::WebViewWindowSpec options;
  options.label = std::string(MAIN_WINDOW_LABEL);
  options.url = origin.value();
  options.title = std::string(PRODUCT_NAME);
  options.user_agent = std::string(DESKTOP_USER_AGENT);
  options.inner_size = MAIN_WINDOW_SIZE;
  options.min_inner_size = MAIN_WINDOW_MIN_SIZE;
  options.centered = true;

  shell::Result<shell::WindowHandle> window = shell::create_window(application, options);
  if (!window) return window.error();
  // The handle is dropped here; whoever needs the window finds it by label.
  feed::start_feed_poller(shell::application_handle(application));
  return shell::success();
}
