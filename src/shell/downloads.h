#pragma once

// Inside the shell only: the downloads of the shared web context.

#include <webkit2/webkit2.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace shell {

struct ApplicationState;

struct InFlightDownload {
  ApplicationState* app;
  WebKitDownload* download;  // one strong reference
  std::string directory;
  std::string temporary_path;
  std::string name;
  bool failed = false;
  // Cancelled because the user left: nothing to tell.
  bool abandoned = false;
  ~InFlightDownload();
};

struct Downloads {
  std::vector<std::unique_ptr<InFlightDownload>> in_flight;
};

// Main thread only; once, before any download can start.
void install_downloads(ApplicationState& app);

// Cancels every download in flight and removes what it wrote.
void abandon_downloads(ApplicationState& app);

}  // namespace shell
