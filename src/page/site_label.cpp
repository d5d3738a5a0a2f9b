/*
 * Turns a page's address into the host text a window shows for a site other than the service, with
 * a flag for a connection that is not secure. site_label takes the web origin, splits off a port
 * and passes the host to readable_host, which works label by label. A label starting with "xn--"
 * goes through punycode_decode, the script check and append_utf8; when a step rejects it, the
 * label comes back as it was given. site_bar_text turns the finished label into one line. No state
 * is kept between calls.
 */
#include "page/site_label.h"

#include <cctype>
#include <cstdint>
#include <vector>

#include "base/user_texts.h"
#include "page/navigation_decision.h"

namespace page {
namespace {

// RFC 3492's parameters.
constexpr std::uint32_t BASE = 36;
constexpr std::uint32_t T_MIN = 1;
constexpr std::uint32_t T_MAX = 26;
constexpr std::uint32_t SKEW = 38;
constexpr std::uint32_t DAMP = 700;
constexpr std::uint32_t INITIAL_BIAS = 72;
constexpr std::uint32_t INITIAL_N = 128;
constexpr std::uint32_t MAX_CODE_POINT = 0x10FFFF;

// Gives the bias for the next number from the size of the last one. The loop divides delta by 35
// until it is at most 455, adding 36 to the result each time. With delta 869, 7 points and first
// set, 869 / 700 is 1, and 36 * 1 / 39 gives a bias of 0. points must not be 0.
std::uint32_t adapt(std::uint32_t delta, std::uint32_t points, bool first) {
  delta = first ? delta / DAMP : delta / 2;
  delta += delta / points;
  std::uint32_t k = 0;
  while (delta > ((BASE - T_MIN) * T_MAX) / 2) {
    delta /= BASE - T_MIN;
    k += BASE;
  }
  return k + (BASE - T_MIN + 1) * delta / (delta + SKEW);
}

std::optional<std::uint32_t> digit_of(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0' + 26);
  if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c - 'a');
  if (c >= 'A' && c <= 'Z') return static_cast<std::uint32_t>(c - 'A');
  return std::nullopt;
}

// The code points of a Punycode text (without "xn--"); nothing when it is not one.
std::optional<std::vector<std::uint32_t>> punycode_decode(std::string_view text) {
  std::vector<std::uint32_t> output;
  std::size_t delimiter = text.rfind('-');
  std::size_t start = 0;
  if (delimiter != std::string_view::npos) {
    for (char c : text.substr(0, delimiter)) {
      if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
      output.push_back(static_cast<unsigned char>(c));
    }
    start = delimiter + 1;
  }
  std::uint32_t n = INITIAL_N;
  std::uint32_t bias = INITIAL_BIAS;
  std::uint64_t i = 0;
  // Each pass reads one variable-length number and inserts one code point. In "mnchen-3ya" the
  // digits 29, 24 and 0 make i = 29 + 24 * 35 = 869; with 7 points, 128 + 869 / 7 = 252 (ü), and
  // 869 % 7 = 1 puts it after the m.
  for (std::size_t at = start; at < text.size();) {
    std::uint64_t old_i = i;
    std::uint64_t w = 1;
    for (std::uint32_t k = BASE;; k += BASE) {
      if (at >= text.size()) return std::nullopt;
      std::optional<std::uint32_t> digit = digit_of(text[at++]);
      if (!digit) return std::nullopt;
      i += *digit * w;
      // Together with the same bound on w, this keeps the 64-bit sums from overflowing and lets i
      // fit the 32-bit cast below.
      if (i > MAX_CODE_POINT * 64ULL) return std::nullopt;
      // Testing k <= bias first keeps the unsigned k - bias from wrapping. A digit below t is the
      // last of its number.
      std::uint32_t t = k <= bias ? T_MIN : (k >= bias + T_MAX ? T_MAX : k - bias);
      if (*digit < t) break;
      w *= BASE - t;
      if (w > MAX_CODE_POINT * 64ULL) return std::nullopt;
    }
    auto points = static_cast<std::uint32_t>(output.size() + 1);
    bias = adapt(static_cast<std::uint32_t>(i - old_i), points, old_i == 0);
    std::uint64_t next = n + i / points;
    if (next > MAX_CODE_POINT || (next >= 0xD800 && next <= 0xDFFF)) return std::nullopt;
    n = static_cast<std::uint32_t>(next);
    i %= points;
    output.insert(output.begin() + static_cast<std::ptrdiff_t>(i), n);
    // Steps past the inserted point, so i is never 0 again and only the first pass gets adapt's
    // stronger damping.
    ++i;
  }
  return output;
}

enum class Script { Other, Latin, Greek, Cyrillic };

// Digits, hyphens and letters of further scripts are Other, which mixes_scripts skips, so they
// never conflict with anything. 0xD7 and 0xF7 are the signs × and ÷ inside the Latin range.
Script script_of(std::uint32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
      (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7)) {
    return Script::Latin;
  }
  if (c >= 0x370 && c <= 0x3FF) return Script::Greek;
  if (c >= 0x400 && c <= 0x52F) return Script::Cyrillic;
  return Script::Other;
}

bool mixes_scripts(const std::vector<std::uint32_t>& points) {
  Script seen = Script::Other;
  for (std::uint32_t c : points) {
    Script script = script_of(c);
    if (script == Script::Other) continue;
    if (seen != Script::Other && script != seen) return true;
    seen = script;
  }
  return false;
}

// Expects a code point up to 0x10FFFF that is no surrogate, as punycode_decode ensures. 0xFC
// becomes the bytes 0xC3 0xBC.
void append_utf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The lower-cased copy serves the prefix test and the decoding; a label that is not decoded keeps
// its own capitals.
std::string readable_label(std::string_view label) {
  std::string lowered(label);
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lowered.size() <= 4 || lowered.substr(0, 4) != "xn--") return std::string(label);
  std::optional<std::vector<std::uint32_t>> points =
      punycode_decode(std::string_view(lowered).substr(4));
  if (!points || points->empty() || mixes_scripts(*points)) return std::string(label);
  std::string text;
  for (std::uint32_t c : *points) {
    // Controls and separators would hide or fake parts of the name.
    if (c < 0x20 || c == 0x7F || c == '.' || c == '/' || c == ':') return std::string(label);
    append_utf8(text, c);
  }
  return text;
}

}  // namespace

std::string readable_host(std::string_view ascii_host) {
  std::string host;
  while (true) {
    std::size_t dot = ascii_host.find('.');
    host += readable_label(ascii_host.substr(0, dot));
    if (dot == std::string_view::npos) break;
    host += '.';
    ascii_host.remove_prefix(dot + 1);
  }
  return host;
}

std::optional<SiteLabel> site_label(std::string_view uri, std::string_view service_origin,
                                    bool certificate_errors) {
  std::optional<std::string> origin = web_origin(uri);
  if (!origin || origin == web_origin(service_origin)) return std::nullopt;
  std::size_t scheme_end = origin->find("://");
  std::string_view authority = std::string_view(*origin).substr(scheme_end + 3);
  std::string_view host = authority;
  std::string_view port;
  std::size_t colon = authority.rfind(':');
  // A ']' after the last colon means the colon belongs to an IPv6 address: "[::1]" is all host,
  // while "[::1]:8443" splits before ":8443". The port keeps its colon, so it can be appended as
  // it is.
  if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon);
  }
  SiteLabel label;
  label.host = readable_host(host) + std::string(port);
  label.not_secure = origin->substr(0, scheme_end) == "http" || certificate_errors;
  return label;
}

std::string site_bar_text(const SiteLabel& label) {
  if (!label.not_secure) return label.host;
  return label.host + " \u2014 " + std::string(texts::SITE_NOT_SECURE);
}

}  // namespace page
