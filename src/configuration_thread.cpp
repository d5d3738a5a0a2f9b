#include "configuration_thread.h"

#include "base/thread.h"

namespace {

// The configuration is built away from the main thread, on a thread with a
// stack of known size: the permission tables are large aggregates built from
// nested initialiser lists, and their construction must not depend on how
// much stack the process happened to get for its main thread (a limit the
// user's shell can lower with ulimit -s).
constexpr std::size_t CONTEXT_THREAD_STACK = 8 * 1024 * 1024;

}  // namespace

const config::BuildConfiguration& build_configuration_on_context_thread() {
  const config::BuildConfiguration* built = nullptr;
  base::run_on_thread_and_wait(
      [&built] { built = new config::BuildConfiguration(config::build_configuration()); },
      CONTEXT_THREAD_STACK);
  return *built;
}
