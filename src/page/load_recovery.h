#pragma once

#include <string>
#include <string_view>

namespace page {

// Seconds to wait before the next automatic attempt after `failures`
// consecutive failures (1, 2, 4, … capped at 60).
unsigned retry_delay_seconds(unsigned failures);

// Seconds before reloading a page whose web process ended `recent_crashes`
// times lately (counting this one): at once the first time, then backing off
// so that a page that crashes the engine every time does not loop fast.
unsigned crash_reload_delay_seconds(unsigned recent_crashes);

enum class LoadFailure {
  Offline,
  NotFound,
  Refused,
  Certificate,  // the connection did not say what is wrong with the certificate
  CertificateUnknownIssuer,
  CertificateDate,  // expired or not yet valid
  CertificateOtherName,
  CertificateRevoked,
  Other,
  Crashed,  // the web process kept ending; nothing retries by itself
  // The web process ended under a page that a form's POST brought: reloading
  // would send the form again, so nothing retries by itself.
  FormNotResent,
};

// Whether our page for `failure` loads again by itself.
bool retries_by_itself(LoadFailure failure);

// Our own page in place of the engine's error page: says what went wrong in
// Spanish and offers a button that loads `uri` again (a plain load: it never
// sends a form). It promises an automatic retry where there is one.
std::string load_failure_page(std::string_view uri, LoadFailure failure);

}  // namespace page
