/*
 * Runs a program as a child process with pipes on its standard streams and gathers its output and
 * exit status. start_probe builds the environment, spawns the child and keeps the parent's pipe
 * ends in a ProbeProcess; finish_probe closes the input, drains both outputs until they end or
 * time runs out, then reaps the child. Finish each started probe once, since that closes its
 * descriptors and uses up its pid.
 */
#include "probe_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace notify_test {

ProbeProcess start_probe(const std::string& probe_path, int delivery_count,
                         const std::map<std::string, std::optional<std::string>>& environment) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    // A name in the map is skipped here whether it is replaced or removed; the next loop puts back
    // only those with a value. With {A: nullopt}, an inherited A=1 is gone.
    if (environment.count(name) == 0) {
      entries.push_back(text);
    }
  }
  for (const auto& [name, value] : environment) {
    if (value) {
      entries.push_back(name + "=" + *value);
    }
  }
  // envp only points into entries, so entries must be complete first: a later push_back could move
  // the strings.
  std::vector<char*> envp;
  for (std::string& entry : entries) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);

  // Close-on-exec drops these descriptors in the child, while the dup2 copies on 0, 1 and 2 stay.
  // If the child kept in_pipe[1], it would never see its input end.
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (::pipe2(in_pipe, O_CLOEXEC) != 0 || ::pipe2(out_pipe, O_CLOEXEC) != 0 ||
      ::pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe2 failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  std::string count_argument = std::to_string(delivery_count);
  std::string path_argument = probe_path;
  char* argv[] = {path_argument.data(), count_argument.data(), nullptr};
  ProbeProcess probe;
  const int spawned =
      ::posix_spawn(&probe.pid, probe_path.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  if (spawned != 0) {
    ::close(in_pipe[1]);
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    throw std::runtime_error(std::string("posix_spawn failed: ") + std::strerror(spawned));
  }
  probe.stdin_fd = in_pipe[1];
  probe.stdout_fd = out_pipe[0];
  probe.stderr_fd = err_pipe[0];
  return probe;
}

ProbeResult finish_probe(ProbeProcess& probe, std::chrono::seconds limit) {
  ProbeResult result;
  ::close(probe.stdin_fd);
  probe.stdin_fd = -1;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool killed = false;
  // Both outputs are polled together, so a child that fills one pipe is not stuck while the other
  // is read.
  pollfd fds[2] = {{probe.stdout_fd, POLLIN, 0}, {probe.stderr_fd, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_streams = 2;
  while (open_streams > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ::kill(probe.pid, SIGKILL);
      killed = true;
      break;
    }
    if (::poll(fds, 2, static_cast<int>(left.count())) < 0) {
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd >= 0 && fds[i].revents != 0) {
        char buffer[4096];
        const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) {
          sinks[i]->append(buffer, static_cast<std::size_t>(n));
        } else {
          ::close(fds[i].fd);
          // poll skips negative descriptors, so an ended stream is left out from now on.
          fds[i].fd = -1;
          --open_streams;
        }
      }
    }
  }
  for (pollfd& fd : fds) {
    if (fd.fd >= 0) {
      ::close(fd.fd);
    }
  }
  int status = 0;
  ::waitpid(probe.pid, &status, 0);
  result.exited_normally = !killed && WIFEXITED(status);
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace notify_test
