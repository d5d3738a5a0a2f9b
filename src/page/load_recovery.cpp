#include "page/load_recovery.h"

#include <algorithm>

#include "base/user_texts.h"
#include "config/identity.h"

namespace page {
namespace {

constexpr unsigned MAX_DELAY_SECONDS = 60;

std::string escape_html(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string_view explanation(LoadFailure failure) {
  switch (failure) {
    case LoadFailure::Offline:
      return texts::LOAD_FAILURE_OFFLINE;
    case LoadFailure::NotFound:
      return texts::LOAD_FAILURE_NOT_FOUND;
    case LoadFailure::Refused:
      return texts::LOAD_FAILURE_REFUSED;
    case LoadFailure::Certificate:
      return texts::LOAD_FAILURE_CERTIFICATE;
    case LoadFailure::CertificateUnknownIssuer:
      return texts::LOAD_FAILURE_CERTIFICATE_UNKNOWN_ISSUER;
    case LoadFailure::CertificateDate:
      return texts::LOAD_FAILURE_CERTIFICATE_DATE;
    case LoadFailure::CertificateOtherName:
      return texts::LOAD_FAILURE_CERTIFICATE_OTHER_NAME;
    case LoadFailure::CertificateRevoked:
      return texts::LOAD_FAILURE_CERTIFICATE_REVOKED;
    case LoadFailure::Crashed:
      return texts::LOAD_FAILURE_CRASHED;
    case LoadFailure::FormNotResent:
      return texts::LOAD_FAILURE_FORM_NOT_RESENT;
    case LoadFailure::Other:
      break;
  }
  return texts::LOAD_FAILURE_OTHER;
}

}  // namespace

bool retries_by_itself(LoadFailure failure) {
  return failure != LoadFailure::Crashed && failure != LoadFailure::FormNotResent;
}

unsigned retry_delay_seconds(unsigned failures) {
  if (failures <= 1) return 1;
  // Beyond 7 the cap is certain, and returning here keeps the shift below smaller than the width
  // of unsigned, past which it would be undefined. Worked values: 2 gives 2, 6 gives 32, and 7
  // gives 64, cut to 60.
  if (failures > 7) return MAX_DELAY_SECONDS;
  return std::min(MAX_DELAY_SECONDS, 1u << (failures - 1));
}

unsigned crash_reload_delay_seconds(unsigned recent_crashes) {
  if (recent_crashes <= 1) return 0;
  // The second crash waits 1 * 2 = 2 s and the third would wait 4 s; the doubling comes after the
  // cap, so the ceiling here is 120 s.
  return retry_delay_seconds(recent_crashes - 1) * 2;
}

std::string load_failure_page(std::string_view uri, LoadFailure failure) {
  std::string page = "<!doctype html><html lang=\"es\"><head><meta charset=\"utf-8\"><title>";
  page += escape_html(PRODUCT_NAME);
  page +=
      "</title><style>"
      "body{font-family:sans-serif;background:#f5f6f8;color:#222;display:flex;"
      "align-items:center;justify-content:center;height:100vh;margin:0}"
      "main{max-width:34em;text-align:center}"
      "button{font-size:1em;padding:.6em 1.6em;border-radius:6px;border:0;"
      "background:#1f5fbf;color:#fff;cursor:pointer}"
      "</style></head><body><main><h1>";
  page += escape_html(texts::load_failure_heading(PRODUCT_NAME));
  page += "</h1><p>";
  page += escape_html(explanation(failure));
  page += "</p>";
  if (retries_by_itself(failure)) {
    page += "<p>";
    page += escape_html(texts::LOAD_FAILURE_RETRYING);
    page += "</p>";
  }
  page += "<p><button id=\"reintentar\" data-uri=\"";
  page += escape_html(uri);
  page += "\" onclick=\"location.href=this.dataset.uri\">";
  page += escape_html(texts::RETRY_BUTTON);
  page += "</button></p></main></body></html>";
  return page;
}

}  // namespace page
