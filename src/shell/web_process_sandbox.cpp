#include "shell/web_process_sandbox.h"

#include <chrono>

#include "config/sandbox_probe.h"

namespace shell {

void confine_web_processes(WebKitWebContext* context) {
  // A working probe ends in a few milliseconds; a stuck one must not hold up
  // the window for long.
  constexpr std::chrono::milliseconds PROBE_LIMIT{2000};
  if (config::bubblewrap_can_sandbox(config::BUBBLEWRAP, PROBE_LIMIT)) {
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    return;
  }
  g_printerr(
      "vidrana-desktop: este sistema no permite aislar el contenido web (bubblewrap no puede "
      "crear sus espacios de nombres); se muestra sin aislar\n");
}

}  // namespace shell
