#pragma once

#include <sys/types.h>

#include <string>

namespace notify_test {

// A dbus-daemon of our own, listening on the socket "bus" in a fresh temporary
// directory. Its configuration names no service directories, so nothing can
// be started on demand: only what a test runs owns names on it.
struct PrivateBus {
  pid_t pid = -1;
  std::string directory;  // holds the configuration and the socket "bus"
  std::string address;
};

// Starts the daemon and waits until it listens; fatal when it cannot. The
// daemon dies with the process that started it.
PrivateBus start_private_bus();
void stop_private_bus(PrivateBus& bus);

// A fresh temporary directory, removed by remove_directory_tree.
std::string make_temp_directory();
void remove_directory_tree(const std::string& directory);

}  // namespace notify_test

// The bus of the test program, started by private_bus_main.cpp before any
// thread exists, so that setting the environment for it races with nothing.
extern notify_test::PrivateBus g_bus;
