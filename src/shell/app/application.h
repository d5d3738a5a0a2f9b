#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/plugin.h"
#include "base/result.h"
#include "config/build_configuration.h"

namespace shell {

struct ApplicationState;

// A handle to the running application: cheap to copy, safe to move to and use
// from any thread, valid until the process ends.
class AppHandle {
 public:
  explicit AppHandle(ApplicationState* state) : state_(state) {}
  ApplicationState* state() const { return state_; }

 private:
  ApplicationState* state_;  // never freed: it lives as long as the process
};

// Mutable access to the application, given to the setup step on the main thread.
struct Application {
  ApplicationState* state;
};

AppHandle application_handle(const Application& application);

using SetupStep = std::function<base::Status(Application&)>;

enum class RunEvent { Ready, ExitRequested, Exit };
using RunEventCallback = std::function<void(RunEvent)>;

// How the web views keep their data and run their pages, decided before the
// first window opens.
struct WebContextPlan {
  // Where the engine keeps the session, its cache and the zoom level; nothing
  // when nothing may be kept.
  std::optional<std::string> data_directory;
  // Whether the web processes run in the engine's sandbox.
  bool sandbox = false;
};

// Called once, on the main thread, when the first window is opened; may wait
// for work started earlier on another thread.
using WebContextPlanner = std::function<WebContextPlan()>;

// What the application is assembled from before it is built.
struct ApplicationBuilder {
  std::vector<base::Plugin> plugins;
  SetupStep setup;
  WebContextPlanner plan_web_context;
};

ApplicationBuilder create_builder();
void add_plugin(ApplicationBuilder& builder, base::Plugin plugin);
void set_setup(ApplicationBuilder& builder, SetupStep setup);
void set_web_context_plan(ApplicationBuilder& builder, WebContextPlanner planner);

// Starts the toolkit (fatal "Failed to initialize gtk backend!: ..." when it
// cannot), applies the configuration and initialises the plugins. The
// configuration must outlive the application.
base::Result<Application> build_application(ApplicationBuilder builder,
                                            const config::BuildConfiguration& configuration);

// Runs the event loop on the calling thread. The setup step is called once when
// the loop is ready; a setup error is fatal. When the last window closes the
// process exits with status 0 from inside the loop.
[[noreturn]] void run_application(Application application, RunEventCallback on_event);

}  // namespace shell
