#pragma once

// Inside the shell only: the page zoom the user chose, kept across restarts.

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "glib/source_owner.h"

namespace shell {

// One per view. The view starts at the level kept in the data directory;
// each level the user sets applies at once and is written once the changes
// go quiet. Without a data directory (no session is kept) levels apply to
// this run only.
class KeptZoom {
 public:
  // `view` outlives the part.
  KeptZoom(WebKitWebView* view, const std::optional<std::string>& data_directory);
  // A pending level is written as the view goes.
  ~KeptZoom() { flush(); }
  KeptZoom(const KeptZoom&) = delete;
  KeptZoom& operator=(const KeptZoom&) = delete;

  double level() const { return webkit_web_view_get_zoom_level(view_); }
  void set(double level);
  // A pending level is written now rather than after its quiet time.
  void flush();

 private:
  static gboolean quiet_cb(gpointer);

  WebKitWebView* view_;
  std::optional<std::string> path_;
  std::optional<double> to_save_;
  glib::SourceOwner quiet_;
};

}  // namespace shell
