#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace page {

// The texts of the question asked before an address goes to another
// application, or of the notice that none can take it.
struct HandoutQuestion {
  std::string title;   // the dialog's main text
  std::string detail;  // the secondary text, ending with the address
};

// Addresses longer than this (in characters) are shortened in the middle.
inline constexpr std::size_t MAX_SHOWN_ADDRESS = 80;

// The address as shown to the user: control and direction-changing
// characters percent-encoded so that what is shown is what is handed over,
// and shortened in the middle ("…") to MAX_SHOWN_ADDRESS characters, cut at
// character boundaries.
std::string shown_address(std::string_view uri);

HandoutQuestion handout_question(std::string_view uri, std::string_view application);
HandoutQuestion no_application_notice(std::string_view uri);

}  // namespace page
