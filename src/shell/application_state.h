#pragma once

// Inside the shell only: the application's state behind its handles.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "base/plugin.h"
#include "config/build_configuration.h"
#include "shell/application.h"
#include "shell/page_behaviour.h"

namespace shell {

struct WindowEntry {
  std::string label;
  std::uint64_t serial;
  GtkWidget* window;    // main thread only
  WebKitWebView* view;  // main thread only
  // A window the page opened: closing it never ends the application.
  bool secondary = false;
};

struct ApplicationState {
  const config::BuildConfiguration* configuration = nullptr;
  std::vector<base::Plugin> plugins;
  SetupStep setup;
  RunEventCallback on_event;
  PageBehaviour behaviour;

  // Shared by every web view that is given no data directory of its own.
  WebKitWebContext* web_context = nullptr;

  // Looked up by label from any thread; the widget pointers are only
  // dereferenced on the main thread.
  std::mutex windows_mutex;
  std::vector<WindowEntry> windows;
  std::uint64_t next_serial = 1;
};

}  // namespace shell
