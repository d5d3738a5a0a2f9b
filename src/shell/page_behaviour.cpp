/*
 * Stores the behaviour in the application state, which navigation decisions read afresh each time,
 * and connects one view and its window to their handlers.
 */
#include "shell/page_behaviour.h"

#include "shell/application_state.h"
#include "shell/page_behaviour_hooks.h"

namespace shell {

void set_page_behaviour(Application& application, PageBehaviour behaviour) {
  application.state->behaviour = std::move(behaviour);
}

void attach_page_behaviour(GtkWidget* window, WebKitWebView* view, ApplicationState& app) {
  attach_navigation(view, app);
  attach_window_keys(window, view, app);
  attach_window_closing(window, view);
  attach_load_recovery(view);
}

}  // namespace shell
