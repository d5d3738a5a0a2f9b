#include "shell/app/application.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/fatal.h"
#include "glib/bytes_owner.h"
#include "glib/error_owner.h"
#include "glib/object_owner.h"
#include "shell/app/application_state.h"
#include "shell/app/main_thread.h"

namespace shell {
namespace {

void set_default_window_icon(const config::DefaultWindowIcon& icon) {
  if (icon.pixels.size() != std::size_t{icon.width} * icon.height * 4) return;
  glib::BytesOwner bytes(g_bytes_new_static(icon.pixels.data(), icon.pixels.size()));
  auto pixbuf = glib::adopt_object(gdk_pixbuf_new_from_bytes(
      bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
      static_cast<int>(icon.height), static_cast<int>(icon.width * 4)));
  gtk_window_set_default_icon(pixbuf.get());  // takes its own reference
}

gboolean run_setup_cb(gpointer data) {
  auto* state = static_cast<ApplicationState*>(data);
  state->on_event(RunEvent::Ready);
  Application application{state};
  SetupStep setup = std::move(state->setup);
  if (setup) {
    base::Status status = setup(application);
    if (!status) {
      base::fatal_error("Failed to setup app: error encountered during setup hook: " +
                        status.error().description);
    }
  }
  return G_SOURCE_REMOVE;
}

}  // namespace

AppHandle application_handle(const Application& application) {
  return AppHandle(application.state);
}

ApplicationBuilder create_builder() { return ApplicationBuilder{}; }

void add_plugin(ApplicationBuilder& builder, base::Plugin plugin) {
  builder.plugins.push_back(std::move(plugin));
}

void set_setup(ApplicationBuilder& builder, SetupStep setup) { builder.setup = std::move(setup); }

void set_web_context_plan(ApplicationBuilder& builder, WebContextPlanner planner) {
  builder.plan_web_context = std::move(planner);
}

base::Result<Application> build_application(ApplicationBuilder builder,
                                            const config::BuildConfiguration& configuration) {
  for (const base::Plugin& plugin : builder.plugins) {
    if (plugin.name.empty()) return base::Error{"a plugin has no name"};
  }

  // Without an application id GTK names the window after the program name:
  // the Wayland app_id is the name itself and the X11 class is the name with
  // its first letter upper-cased. The identifier is also the desktop entry's
  // name, so desktops match the window to its entry and icon on both.
  // Arguments are never handed to the toolkit.
  g_set_prgname(configuration.identity.identifier.c_str());
  g_set_application_name(configuration.identity.product_name.c_str());
  glib::ErrorOwner error;
  if (!gtk_init_with_args(nullptr, nullptr, nullptr, nullptr, nullptr, error.out())) {
    base::fatal_error("Failed to initialize gtk backend!: " + error.message());
  }
  mark_main_thread();
  set_default_window_icon(configuration.window_icon);

  // Never freed: handles to it may be held by detached threads until the
  // process ends.
  auto* state = new ApplicationState;
  state->configuration = &configuration;
  state->plugins = std::move(builder.plugins);
  state->setup = std::move(builder.setup);
  state->plan_web_context = std::move(builder.plan_web_context);
  return Application{state};
}

void run_application(Application application, RunEventCallback on_event) {
  ApplicationState* state = application.state;
  state->on_event = on_event ? std::move(on_event) : [](RunEvent) {};
  state->ending_steps = std::make_unique<Ending>(*state);
  g_idle_add(run_setup_cb, state);
  gtk_main();
  // The last window has closed.
  exit_application(*state);
}

// Without static teardown, so that a background thread still at work cannot
// race destructors. The network process writes cookies and local storage out
// when our connection to it closes.
void exit_application(ApplicationState& app) {
  app.on_event(RunEvent::Exit);
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(0);
}

}  // namespace shell
