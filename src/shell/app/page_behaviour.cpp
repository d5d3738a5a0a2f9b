/*
 * Moves the given behaviour into the application's state, replacing what was there.
 */
#include "shell/app/page_behaviour.h"

#include "shell/app/application_state.h"

namespace shell {

void set_page_behaviour(Application& application, PageBehaviour behaviour) {
  application.state->behaviour = std::move(behaviour);
}

}  // namespace shell
