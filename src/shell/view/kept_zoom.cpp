#include "shell/view/kept_zoom.h"

#include <utility>

#include "config/zoom_file.h"

namespace shell {
namespace {

// A wheel spin or a held key is one change to keep, not one per step.
constexpr unsigned ZOOM_QUIET_MS = 1000;

}  // namespace

KeptZoom::KeptZoom(WebKitWebView* view, const std::optional<std::string>& data_directory)
    : view_(view) {
  if (!data_directory) return;
  path_ = *data_directory + "/" + config::ZOOM_FILE_NAME;
  webkit_web_view_set_zoom_level(view_, config::read_zoom_level(*path_));
}

void KeptZoom::set(double level) {
  webkit_web_view_set_zoom_level(view_, level);
  if (!path_) return;
  to_save_ = level;
  quiet_ = glib::SourceOwner(g_timeout_add(ZOOM_QUIET_MS, quiet_cb, this));
}

gboolean KeptZoom::quiet_cb(gpointer data) {
  auto* zoom = static_cast<KeptZoom*>(data);
  zoom->quiet_.forget();
  zoom->flush();
  return G_SOURCE_REMOVE;
}

void KeptZoom::flush() {
  quiet_.reset();
  std::optional<double> level = std::exchange(to_save_, std::nullopt);
  // A level that cannot be kept still applies to this run.
  if (level && path_) (void)config::write_zoom_level(*path_, *level);
}

}  // namespace shell
