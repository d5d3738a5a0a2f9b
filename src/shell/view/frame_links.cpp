/*
 * Keeps the latest link click told by a frame's script and matches it against a navigation:
 * told_cb stores its address and time, take consumes them.
 */
#include "shell/view/frame_links.h"

#include <jsc/jsc.h>

#include <string>

#include "glib/string_owner.h"
#include "shell/view/frame_world.h"

namespace shell {
namespace {

constexpr const char* FRAME_LINKS_HANDLER = "frameLink";
// The navigation follows its click at once; a click told long before is one
// the page cancelled.
constexpr gint64 CLICK_VALID_US = G_USEC_PER_SEC;

}  // namespace

FrameLinks::FrameLinks(WebKitUserContentManager* manager) : manager_(manager) {
  add_frame_script(manager_, FRAME_LINKS_HANDLER, FRAME_LINKS_SCRIPT, G_CALLBACK(told_cb), this);
}

FrameLinks::~FrameLinks() { g_signal_handlers_disconnect_by_data(manager_, this); }

bool FrameLinks::take(std::string_view uri) {
  if (!last_) return false;
  Click click = std::move(*last_);
  // Used up even when the address differs or the time has passed, so one click cannot match a
  // later navigation.
  last_.reset();
  // A click told at 5,000,000 µs still counts at 5,900,000 but no longer at 6,000,000.
  return click.uri == uri && g_get_monotonic_time() - click.at_us < CLICK_VALID_US;
}

void FrameLinks::told_cb(WebKitUserContentManager* /*manager*/, WebKitJavascriptResult* result,
                         gpointer data) {
  auto* links = static_cast<FrameLinks*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  glib::StringOwner uri(jsc_value_to_string(value));
  links->last_ = Click{uri.get() != nullptr ? uri.get() : "", g_get_monotonic_time()};
}

}  // namespace shell
