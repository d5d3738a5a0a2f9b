#pragma once

// Inside the shell only: where the window code hands its web views and
// windows over to the page behaviour.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/application_state.h"

namespace shell {

// Main thread only; once per web context, before any download can start.
void install_downloads(WebKitWebContext* context, ApplicationState& app);

// Main thread only; once per window, before the view loads anything.
void attach_page_behaviour(GtkWidget* window, WebKitWebView* view, ApplicationState& app);

// Each part of the behaviour, attached by attach_page_behaviour.
void attach_navigation(WebKitWebView* view, ApplicationState& app);
void attach_window_keys(GtkWidget* window, WebKitWebView* view, ApplicationState& app);
void attach_window_closing(GtkWidget* window, WebKitWebView* view);
void attach_load_recovery(WebKitWebView* view);

}  // namespace shell
