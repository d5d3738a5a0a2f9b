#pragma once

// Inside the shell only: the main window comes back where it was left.

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "config/window_place.h"
#include "glib/source_owner.h"
#include "shell/app/window.h"

namespace shell {

// The size, place and maximised state of one top-level window, kept in the
// data directory across launches. Made before the window is first shown, it
// puts the window where it was left (see config::restored_place); from then on
// it follows where the window goes and writes that down once it has settled
// (a drag or a resize is many events), and again when the window is hidden or
// destroyed. Full screen is not kept: the window keeps the place it had
// before. Without a data directory it does nothing at all. Main thread only.
class KeptWindowPlace {
 public:
  KeptWindowPlace(GtkWindow* window, const std::optional<std::string>& data_directory,
                  const std::optional<LogicalSize>& minimum);
  ~KeptWindowPlace();
  KeptWindowPlace(const KeptWindowPlace&) = delete;
  KeptWindowPlace& operator=(const KeptWindowPlace&) = delete;

 private:
  void restore(const config::WindowSize& minimum);
  static gboolean configure_cb(GtkWidget*, GdkEventConfigure*, gpointer);
  static gboolean window_state_cb(GtkWidget*, GdkEventWindowState*, gpointer);
  static void hidden_cb(GtkWidget*, gpointer);
  static void destroyed_cb(GtkWidget*, gpointer);
  static gboolean quiet_cb(gpointer);
  static gboolean read_cb(gpointer);
  void read_geometry();
  void changed();
  void settle();
  void stop_following();

  GtkWindow* window_ = nullptr;  // null once it has gone, or when nothing is kept
  std::string path_;
  // The window manager's last word on the window's state, withdrawn aside.
  GdkWindowState state_ = GdkWindowState(0);
  // The place as last seen (the unmaximised rectangle; maximised as of the
  // last settling), and what the file holds.
  std::optional<config::WindowPlace> place_;
  std::optional<config::WindowPlace> written_;
  // Read once the events at hand are handled: a window manager may move a
  // window to maximise it just before it says so.
  glib::SourceOwner read_;
  glib::SourceOwner quiet_;
};

}  // namespace shell
