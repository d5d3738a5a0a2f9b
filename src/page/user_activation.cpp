/*
 * Decides whether a request counts as the user's, from the latest press in a view. note_press
 * records the press, note_press_frames adds where it landed, and spend_activation marks it used
 * once activation_allows agrees. moves_top_unasked keeps no state: it judges a navigation from the
 * origins and flags it is given.
 */
#include "page/user_activation.h"

#include <algorithm>
#include <utility>

#include "page/navigation_decision.h"

namespace page {
namespace {

bool fresh(const Press& press, std::int64_t now_us) {
  // The limit is exclusive: a press exactly 2,000,000 microseconds old is stale.
  return now_us - press.at_us < PRESS_LIFETIME_US;
}

bool landed_in_or_below(const Press& press, const std::string& origin) {
  return std::find(press.frames.begin(), press.frames.end(), origin) != press.frames.end();
}

}  // namespace

void note_press(UserActivation& activation, std::int64_t now_us) {
  activation.latest = Press{now_us, {}, false};
}

void note_press_frames(UserActivation& activation, std::vector<std::string> frames) {
  if (!activation.latest || !activation.latest->frames.empty()) return;
  activation.latest->frames = std::move(frames);
}

bool activation_allows(const UserActivation& activation, const ActivationRequest& request) {
  if (!activation.latest || activation.latest->used) return false;
  const Press& press = *activation.latest;
  // The engine's word replaces the age and frame checks, but not the need for an unused press
  // tested above.
  if (request.engine_gesture) return true;
  if (request.use == ActivationUse::EngineGesture || !request.asker) return false;
  if (!fresh(press, request.now_us)) return false;
  if (request.use == ActivationUse::NewWindow) {
    return *request.asker == request.service_origin && request.top == request.service_origin;
  }
  return landed_in_or_below(press, *request.asker);
}

bool spend_activation(UserActivation& activation, const ActivationRequest& request) {
  if (!activation_allows(activation, request)) return false;
  activation.latest->used = true;
  return true;
}

bool moves_top_unasked(const FrameNavigation& navigation) {
  if (navigation.history || !navigation.top || navigation.asker_pressed) return false;
  if (navigation.asker == navigation.top) return false;
  std::optional<std::string> target = web_origin(navigation.uri);
  // An address without a web origin matches neither, so it counts as leaving the site.
  if (target && (target == navigation.top || target == web_origin(navigation.service_origin))) {
    return false;
  }
  return true;
}

}  // namespace page
