/*
 * Sorts load errors into LoadFailure values, or into nothing when there is no failure to report,
 * and narrows certificate errors by their flags.
 */
#include "page/load_failure_class.h"

#include "page/navigation_decision.h"

namespace page {

std::optional<LoadFailure> classify_load_failure(std::string_view uri, LoadErrorKind kind,
                                                 bool network_available) {
  if (!web_origin(uri)) return std::nullopt;
  switch (kind) {
    case LoadErrorKind::Cancelled:
    case LoadErrorKind::TurnedAway:
      return std::nullopt;
    case LoadErrorKind::Certificate:
      return LoadFailure::Certificate;
    case LoadErrorKind::NameNotResolved:
    case LoadErrorKind::ConnectionRefused:
    case LoadErrorKind::Other:
      break;
  }
  // Comes before the kinds below, since without a network a failed lookup or connection says
  // nothing about the site. Certificate errors have already returned and are reported even when
  // offline.
  if (!network_available) return LoadFailure::Offline;
  if (kind == LoadErrorKind::NameNotResolved) return LoadFailure::NotFound;
  if (kind == LoadErrorKind::ConnectionRefused) return LoadFailure::Refused;
  return LoadFailure::Other;
}

LoadFailure certificate_failure(const CertificateErrors& errors) {
  // Several flags may be set at once and the first match wins: a certificate both revoked and
  // expired is reported as revoked.
  if (errors.revoked) return LoadFailure::CertificateRevoked;
  if (errors.expired || errors.not_yet_valid) return LoadFailure::CertificateDate;
  if (errors.unknown_issuer) return LoadFailure::CertificateUnknownIssuer;
  if (errors.other_name) return LoadFailure::CertificateOtherName;
  return LoadFailure::Certificate;
}

}  // namespace page
