#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace notify_test {

// The delivery probe running as a child process with pipes on its standard
// streams.
struct ProbeProcess {
  pid_t pid = -1;
  int stdin_fd = -1;
  int stdout_fd = -1;
  int stderr_fd = -1;
};

struct ProbeResult {
  bool exited_normally = false;  // false also when it had to be killed
  int exit_status = -1;
  std::string out;
  std::string err;
};

// Starts the probe with this process's environment, where each entry of
// `environment` replaces a variable (nullopt removes it).
ProbeProcess start_probe(const std::string& probe_path, int delivery_count,
                         const std::map<std::string, std::optional<std::string>>& environment);

// Closes the probe's standard input, which tells it to finish, and collects
// what it wrote; a probe still running after the limit is killed.
ProbeResult finish_probe(ProbeProcess& probe, std::chrono::seconds limit);

}  // namespace notify_test
