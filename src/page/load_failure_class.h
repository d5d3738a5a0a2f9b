#pragma once

#include <optional>
#include <string_view>

#include "page/load_recovery.h"

namespace page {

// The engine's load error, as far as recovery cares.
enum class LoadErrorKind {
  Cancelled,
  TurnedAway,  // policy, download and plugin errors: we or the engine chose not to show it
  Certificate,
  NameNotResolved,
  ConnectionRefused,
  Other,
};

// What our page says about a failed load. Nothing when the failure leaves the
// page as it is: cancelled or turned-away loads, and addresses that are not
// web pages. A certificate failure is named as such even offline; otherwise a
// missing network explains everything else.
std::optional<LoadFailure> classify_load_failure(std::string_view uri, LoadErrorKind kind,
                                                 bool network_available);

}  // namespace page
