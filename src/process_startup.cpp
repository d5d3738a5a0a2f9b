#include "process_startup.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

void prepare_process() {
  // One malloc arena for the process, set before any thread starts. Our own
  // threads (poller, pool, D-Bus) allocate little, yet each thread's arena
  // keeps its freed memory resident, over 1 MiB in all; the engine's large
  // allocations go through its own allocator, not through these arenas.
  mallopt(M_ARENA_MAX, 1);
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is this one, since the lower ones are open by now.
    int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
  std::signal(SIGPIPE, SIG_IGN);
}
