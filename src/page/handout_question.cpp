/*
 * Builds the dialog texts about handing an address to another application. The address is walked
 * as UTF-8 into a list of characters, where invalid bytes and hidden characters become percent
 * escapes, and the list is then shortened if it is too long. Working on a list lets the limit
 * count characters instead of bytes and keeps a cut from splitting one. The scheme named in the
 * title goes through the same cleaning.
 */
#include "page/handout_question.h"

#include <cstdio>
#include <vector>

#include "base/user_texts.h"
#include "page/navigation_decision.h"

namespace page {
namespace {

constexpr std::string_view ELLIPSIS = "…";

// Length of the valid UTF-8 sequence at `at`, 0 when there is none (overlong
// forms and surrogates included).
std::size_t sequence_length(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  unsigned char lead = byte(0);
  // 0xC0 and 0xC1 are left out because they could only start overlong forms, and leads above 0xF4
  // would pass U+10FFFF.
  std::size_t length = lead < 0x80                    ? 1
                       : lead >= 0xC2 && lead <= 0xDF ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
  // Must come before the loop, which would otherwise read past the end of a truncated sequence.
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
  }
  // The second byte settles the remaining cases: overlong forms after 0xE0 and 0xF0, surrogates
  // after 0xED, and values above U+10FFFF after 0xF4.
  if (lead == 0xE0 && byte(1) < 0xA0) return 0;
  if (lead == 0xED && byte(1) >= 0xA0) return 0;
  if (lead == 0xF0 && byte(1) < 0x90) return 0;
  if (lead == 0xF4 && byte(1) >= 0x90) return 0;
  return length;
}

// Expects a sequence that sequence_length accepted. The bytes E2 80 AE give 0x2000 | 0 | 0x2E =
// 0x202E, a direction override that is_hidden catches.
char32_t code_point(std::string_view sequence) {
  auto byte = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(sequence[i]));
  };
  switch (sequence.size()) {
    case 1:
      return byte(0);
    case 2:
      return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3:
      return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    default:
      return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 |
             (byte(3) & 0x3F);
  }
}

// Characters that would hide or reorder what the address says.
bool is_hidden(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Adds each character of an escape as its own entry, so one encoded byte counts as three towards
// the length limit.
void percent_encode(std::string_view bytes, std::vector<std::string>& characters) {
  for (char b : bytes) {
    char encoded[4];
    std::snprintf(encoded, sizeof encoded, "%%%02X", static_cast<unsigned char>(b));
    for (int i = 0; i < 3; ++i) characters.emplace_back(1, encoded[i]);
  }
}

std::string scheme_of(std::string_view uri) { return shown_address(uri_scheme(uri).value_or("")); }

}  // namespace

std::string shown_address(std::string_view uri) {
  std::vector<std::string> characters;
  for (std::size_t at = 0; at < uri.size();) {
    std::size_t length = sequence_length(uri, at);
    if (length == 0) {
      // Only one byte is consumed, because the next one may begin a valid character.
      percent_encode(uri.substr(at, 1), characters);
      at += 1;
      continue;
    }
    std::string_view sequence = uri.substr(at, length);
    if (is_hidden(code_point(sequence))) {
      percent_encode(sequence, characters);
    } else {
      characters.emplace_back(sequence);
    }
    at += length;
  }
  std::string shown;
  if (characters.size() <= MAX_SHOWN_ADDRESS) {
    for (const std::string& c : characters) shown += c;
    return shown;
  }
  // The start names the site, the end what is asked of it.
  std::size_t tail = (MAX_SHOWN_ADDRESS - 1) * 2 / 5;
  // With a limit of 80, the tail is 79 * 2 / 5 = 31 and the head 48; the ellipsis takes the
  // remaining place.
  std::size_t head = MAX_SHOWN_ADDRESS - 1 - tail;
  for (std::size_t i = 0; i < head; ++i) shown += characters[i];
  shown += ELLIPSIS;
  for (std::size_t i = characters.size() - tail; i < characters.size(); ++i) shown += characters[i];
  return shown;
}

HandoutQuestion handout_question(std::string_view uri, std::string_view application) {
  return {texts::handout_question(scheme_of(uri), application),
          std::string(texts::HANDOUT_DETAIL) + "\n\n" + shown_address(uri)};
}

HandoutQuestion no_application_notice(std::string_view uri) {
  return {texts::no_application_notice(scheme_of(uri)), shown_address(uri)};
}

}  // namespace page
