#include "configuration_thread.h"

#include <pthread.h>

#include <cstring>
#include <string>

#include "shell/fatal.h"

namespace {

constexpr std::size_t CONTEXT_THREAD_STACK = 8 * 1024 * 1024;

void* build_cb(void* out) {
  *static_cast<const config::BuildConfiguration**>(out) =
      new config::BuildConfiguration(config::build_configuration());
  return nullptr;
}

}  // namespace

const config::BuildConfiguration& build_configuration_on_context_thread() {
  const config::BuildConfiguration* built = nullptr;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, CONTEXT_THREAD_STACK);
  pthread_t thread;
  int error = pthread_create(&thread, &attributes, build_cb, &built);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    shell::fatal_error(std::string("unable to create thread with 8MiB stack: ") +
                       std::strerror(error));
  }
  pthread_join(thread, nullptr);
  return *built;
}
