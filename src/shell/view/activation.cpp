/*
 * Answers whether a document may do what needs a user's press, by joining two reports kept in
 * activation_: note_press gives the time, and the script in the frames tells where the press
 * landed. Asking with allows leaves that state as it is, while spend may use the press up.
 * Navigations that would move the window unasked take a second path: note_navigation keeps their
 * address, and refuses_top_answer looks it up when the response comes, since only then is it known
 * whether the top document was the one moving.
 */
#include "shell/view/activation.h"

#include <jsc/jsc.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <utility>

#include "glib/object_owner.h"
#include "glib/string_owner.h"
#include "page/navigation_decision.h"
#include "shell/view/frame_world.h"

namespace shell {
namespace {

constexpr const char* PRESS_HANDLER = "press";
// A frame has few ancestors; a longer report is not one of ours.
constexpr int MOST_FRAMES_TOLD = 32;
// Navigations waiting for their answer: a page that asks for hundreds keeps
// only the latest.
constexpr std::size_t MOST_UNASKED_MOVES = 16;

// Reads the report up to its first entry that is not a string: two strings and then a number give
// two frames. A value that is no array gives an empty list, which told_cb ignores.
std::vector<std::string> frames_told(JSCValue* value) {
  std::vector<std::string> frames;
  if (!jsc_value_is_array(value)) return frames;
  for (int index = 0; index < MOST_FRAMES_TOLD; ++index) {
    auto item = glib::adopt_object(jsc_value_object_get_property_at_index(value, index));
    if (!item || !jsc_value_is_string(item.get())) break;
    glib::StringOwner text(jsc_value_to_string(item.get()));
    // An opaque origin ("null") names no frame of its own.
    std::optional<std::string> origin = page::web_origin(text.get() != nullptr ? text.get() : "");
    // The empty entry keeps the frame's place in the list.
    frames.push_back(origin.value_or(""));
  }
  return frames;
}

}  // namespace

Activation::Activation(WebKitUserContentManager* manager, std::string service_origin)
    : manager_(manager), service_origin_(std::move(service_origin)) {
  add_frame_script(manager_, PRESS_HANDLER, ACTIVATION_SCRIPT, G_CALLBACK(told_cb), this);
}

// The manager outlives this object, so a later message from the script would otherwise reach
// told_cb with a dangling pointer.
Activation::~Activation() { g_signal_handlers_disconnect_by_data(manager_, this); }

void Activation::note_press() { page::note_press(activation_, g_get_monotonic_time()); }

page::ActivationRequest Activation::request(page::ActivationUse use, bool engine_gesture,
                                            const std::optional<std::string>& asker,
                                            const std::optional<std::string>& top) const {
  page::ActivationRequest request;
  request.use = use;
  request.engine_gesture = engine_gesture;
  request.asker = asker;
  request.service_origin = service_origin_;
  request.top = top;
  // The same monotonic clock as in note_press, so the two times can be compared even after the
  // system clock is set.
  request.now_us = g_get_monotonic_time();
  return request;
}

bool Activation::allows(page::ActivationUse use, bool engine_gesture,
                        const std::optional<std::string>& asker,
                        const std::optional<std::string>& top) const {
  return page::activation_allows(activation_, request(use, engine_gesture, asker, top));
}

bool Activation::spend(page::ActivationUse use, bool engine_gesture,
                       const std::optional<std::string>& asker,
                       const std::optional<std::string>& top) {
  return page::spend_activation(activation_, request(use, engine_gesture, asker, top));
}

void Activation::note_navigation(const std::string& uri, const std::optional<std::string>& asker,
                                 bool history, bool engine_gesture,
                                 const std::optional<std::string>& top) {
  page::FrameNavigation navigation;
  navigation.uri = uri;
  navigation.asker = asker;
  navigation.top = top;
  navigation.service_origin = service_origin_;
  navigation.history = history;
  // Asks without spending: noting a navigation leaves the press for whatever else needs it.
  navigation.asker_pressed = allows(page::ActivationUse::FramePress, engine_gesture, asker, top);
  if (!page::moves_top_unasked(navigation)) return;
  if (unasked_moves_.size() == MOST_UNASKED_MOVES) unasked_moves_.erase(unasked_moves_.begin());
  // Duplicates stay: an address noted twice takes two entries, and each answer removes one.
  unasked_moves_.emplace_back(navigation.uri);
}

bool Activation::refuses_top_answer(WebKitURIRequest* request, bool top_document) {
  const char* uri = webkit_uri_request_get_uri(request);
  auto found = std::find(unasked_moves_.begin(), unasked_moves_.end(), uri != nullptr ? uri : "");
  if (found == unasked_moves_.end()) return false;
  // Forgotten before top_document is looked at, so a subframe's answer also uses the entry up,
  // though it returns false.
  unasked_moves_.erase(found);
  return top_document;
}

void Activation::told_cb(WebKitUserContentManager* /*manager*/, WebKitJavascriptResult* result,
                         gpointer data) {
  auto* activation = static_cast<Activation*>(data);
  std::vector<std::string> frames = frames_told(webkit_javascript_result_get_js_value(result));
  if (!frames.empty()) page::note_press_frames(activation->activation_, std::move(frames));
}

std::optional<std::string> top_origin_of(const std::optional<std::string>& committed_uri) {
  return committed_uri ? page::web_origin(*committed_uri) : std::nullopt;
}

std::optional<std::string> asker_of(WebKitURIRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  const char* referrer =
      headers != nullptr ? soup_message_headers_get_one(headers, "Referer") : nullptr;
  // A referrer that is present settles it, even when it yields no origin; the request's own
  // address is read only without one.
  if (referrer != nullptr) return page::web_origin(referrer);
  // No referrer goes to an address that is not on the web. A document the
  // page made (blob:) is its own origin's: no other can open it.
  const char* uri = webkit_uri_request_get_uri(request);
  return page::made_document_origin(uri != nullptr ? uri : "");
}

}  // namespace shell
