#pragma once

// Inside the shell only: the application's state behind its handles.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/plugin.h"
#include "config/build_configuration.h"
#include "shell/app/application.h"
#include "shell/app/ending.h"
#include "shell/app/page_behaviour.h"
#include "shell/downloads/downloads.h"

namespace shell {

class ViewOwner;

struct WindowEntry {
  std::string label;
  std::uint64_t serial;
  GtkWidget* window;    // main thread only; null until the window is built
  WebKitWebView* view;  // main thread only
  // A window the page opened: closing it never ends the application.
  bool secondary = false;
  ViewOwner* owner = nullptr;  // main thread only
};

struct ApplicationState {
  const config::BuildConfiguration* configuration = nullptr;
  std::vector<base::Plugin> plugins;
  SetupStep setup;
  RunEventCallback on_event;
  PageBehaviour behaviour;
  WebContextPlanner plan_web_context;

  // Shared by every web view; made with the plan when the first window opens.
  WebKitWebContext* web_context = nullptr;
  WebContextPlan plan;

  // Looked up by label from any thread; the widget and owner pointers are
  // only dereferenced on the main thread.
  std::mutex windows_mutex;
  std::vector<WindowEntry> windows;
  std::uint64_t next_serial = 1;

  // Main thread only.
  Downloads downloads;
  // Closing the main window closes the page-opened windows first.
  bool quitting = false;
  GtkWidget* quit_question = nullptr;
  // The end has begun: pages leave without being asked.
  bool ending = false;
  std::unique_ptr<Ending> ending_steps;
};

// The owner of the window with that serial; null when it has gone. Main
// thread only.
ViewOwner* owner_of(ApplicationState& app, std::uint64_t serial);

// Ends the process with status 0, as when the last window has closed.
[[noreturn]] void exit_application(ApplicationState& app);

}  // namespace shell
