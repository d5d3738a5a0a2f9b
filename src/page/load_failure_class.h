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

// What the connection found wrong with a server's certificate (several may
// hold at once).
struct CertificateErrors {
  bool unknown_issuer = false;
  bool other_name = false;
  bool not_yet_valid = false;
  bool expired = false;
  bool revoked = false;
  bool other = false;  // insecure algorithm, a generic error, a flag we do not know
};

// The one reason our page gives: the one the user can best act on or must
// know. Revoked first (nothing on the user's side fixes it); then a date,
// which a wrong clock explains and which comes with any other reason when the
// clock is far off; then an unknown issuer, which a network that intercepts
// connections also gives, with the other name as a rule; then the other
// name. Nothing known: the plain certificate failure.
LoadFailure certificate_failure(const CertificateErrors& errors);

}  // namespace page
