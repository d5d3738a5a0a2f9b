#pragma once

// Inside the shell only: the one end of the application, however it is asked
// for.

#include <glib.h>
#include <webkit2/webkit2.h>

#include <array>
#include <cstdint>
#include <vector>

#include "glib/source_owner.h"

namespace shell {

struct ApplicationState;

// Every way of ending runs the same steps once whatever may ask has been
// asked: downloads in flight are cancelled and their partial files removed,
// a pending zoom is written, and every page is hidden and then left, so that
// it sees its visibilitychange and pagehide and what it hands the network
// then (a beacon with the user's draft) goes out. The process exits with
// status 0 once every page has left and a grace for the network has passed,
// or after a bound when one does not. SIGTERM, SIGHUP and SIGINT begin it
// without asking anything (nobody may be there to answer); a second signal
// ends it at once, by that signal. Main thread only; held by the
// application for as long as the process lives.
class Ending {
 public:
  explicit Ending(ApplicationState& app);
  Ending(const Ending&) = delete;
  Ending& operator=(const Ending&) = delete;

  // Ends the application; nothing is asked from here on. Once only.
  void begin();

 private:
  struct Watch {
    Ending* ending;
    int signal_number;
  };
  static gboolean signalled_cb(gpointer);
  static void left_cb(WebKitWebView*, WebKitLoadEvent, gpointer);
  static gboolean bound_cb(gpointer);
  static gboolean grace_cb(gpointer);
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
