// The process entry: wires the application together and hands control to the
// event loop, which never returns.

#include "base/fatal.h"
#include "config/service.h"
#include "configuration_thread.h"
#include "notify/launcher_entry.h"
#include "page/notification_facility.h"
#include "process_startup.h"
#include "setup_application.h"
#include "shell/app/application.h"
#include "startup_checks.h"

int main() {
  prepare_process();
  // Before any thread starts: a test build handed a malformed origin stops here.
  static_cast<void>(config::service_origin());
  // First, so that it runs while the configuration is built and the toolkit starts.
  shell::WebContextPlanner plan = start_startup_checks();

  shell::ApplicationBuilder builder = shell::create_builder();
  shell::add_plugin(builder, page::notification_facility());
  shell::set_setup(builder, setup_application);
  shell::set_web_context_plan(builder, std::move(plan));

  const config::BuildConfiguration& configuration = build_configuration_on_context_thread();

  base::Result<shell::Application> application =
      shell::build_application(std::move(builder), configuration);
  if (!application) {
    base::fatal_error("error while running Vidrana Desktop: " + application.error().description);
  }
  shell::run_application(application.value(), [](shell::RunEvent event) {
    // A count left on the launcher would outlive the window it counts for.
    if (event == shell::RunEvent::Exit) notify::hide_launcher_count_at_exit();
  });
}
