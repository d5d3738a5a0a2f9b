#pragma once

// Inside the shell only: the end a session or a terminal asks for.

#include <glib.h>
#include <webkit2/webkit2.h>

#include <array>
#include <cstdint>
#include <vector>

#include "glib/source_owner.h"

namespace shell {

struct ApplicationState;

// SIGTERM, SIGHUP and SIGINT end the application as a user leaving would,
// without asking anything (nobody may be there to answer): downloads in
// flight are cancelled and their partial files removed, a pending zoom is
// written, and every page is hidden and then left, so that it sees its
// visibilitychange and pagehide. The process exits with status 0 once every
// page has left, or after a bound when one does not. A second signal ends it
// at once, by that signal. Main thread only; lives as long as the process.
class SignalEnding {
 public:
  explicit SignalEnding(ApplicationState& app);
  SignalEnding(const SignalEnding&) = delete;
  SignalEnding& operator=(const SignalEnding&) = delete;

 private:
  struct Watch {
    SignalEnding* ending;
    int signal_number;
  };
  static gboolean signalled_cb(gpointer);
  static void left_cb(WebKitWebView*, WebKitLoadEvent, gpointer);
  static gboolean bound_cb(gpointer);
  static gboolean grace_cb(gpointer);
  void begin();
  void page_left(std::uint64_t serial);
  void finish();

  ApplicationState& app_;
  std::array<Watch, 3> watches_;
  bool begun_ = false;
  // The windows whose page has not left yet.
  std::vector<std::uint64_t> leaving_;
  glib::SourceOwner bound_;
  glib::SourceOwner grace_;
};

}  // namespace shell
