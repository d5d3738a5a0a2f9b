#include "startup_checks.h"

#include <glib.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "base/thread.h"
#include "base/user_texts.h"
#include "config/data_directory.h"
#include "config/identity.h"
#include "config/private_data_directory.h"
#include "config/sandbox_probe.h"
#include "page/download_file.h"

namespace {

// A working probe ends in a few milliseconds; a stuck one must not hold up
// the window for long.
constexpr std::chrono::milliseconds PROBE_LIMIT{2000};

std::optional<std::string_view> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string_view(value);
}

std::optional<std::string_view> optional_text(const char* text) {
  if (text == nullptr) return std::nullopt;
  return std::string_view(text);
}

bool is_running(long process) {
  return ::kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM;
}

// On X11 a sandboxed web process reaches the display only through the
// display's socket file; where it is missing, the process could not start.
bool x11_socket_reachable() {
  if (std::optional<std::string_view> wayland = environment("WAYLAND_DISPLAY");
      wayland && !wayland->empty()) {
    return true;
  }
  std::optional<std::string_view> display = environment("DISPLAY");
  if (!display) return true;
  std::optional<std::string> socket = config::local_x11_socket(*display);
  return !socket || ::access(socket->c_str(), F_OK) == 0;
}

shell::WebContextPlan plan_web_context() {
  shell::WebContextPlan plan;
  std::optional<std::string> directory = config::web_data_directory(
      environment("XDG_DATA_HOME"), optional_text(g_get_home_dir()), APPLICATION_IDENTIFIER);
  if (directory) {
    config::PreparedDataDirectory prepared =
        config::prepare_data_directory(*directory, geteuid(), std::time(nullptr));
    for (const std::string& note : prepared.notes) std::fprintf(stderr, "%s\n", note.c_str());
    if (prepared.keep_session) plan.data_directory = directory;
  }

  // The engine's sandbox also needs room for its socket names in the runtime
  // directory; without it the web process cannot start at all.
  plan.sandbox = config::engine_sockets_fit(optional_text(g_get_user_runtime_dir()).value_or("")) &&
                 x11_socket_reachable() &&
                 config::bubblewrap_can_sandbox(config::BUBBLEWRAP, PROBE_LIMIT);
  if (!plan.sandbox) std::fprintf(stderr, "%s\n", texts::NO_SANDBOX_NOTE.data());
  return plan;
}

void remove_stale_downloads() {
  std::optional<std::string> downloads =
      page::download_directory(optional_text(g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)),
                               optional_text(g_get_home_dir()));
  if (downloads) (void)page::remove_stale_downloads(*downloads, is_running);
}

}  // namespace

shell::WebContextPlanner start_startup_checks() {
  auto promise = std::make_shared<std::promise<shell::WebContextPlan>>();
  auto plan = std::make_shared<std::shared_future<shell::WebContextPlan>>(promise->get_future());
  base::start_detached_thread([promise] {
    promise->set_value(plan_web_context());
    // A large download folder is read after the plan is out, not in front of
    // the first request.
    remove_stale_downloads();
  });
  return [plan] { return plan->get(); };
}
