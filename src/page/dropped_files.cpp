/*
 * Splits the address list of a drop, finds the local paths in it and decides whether the files are
 * delivered. uri_list_entries yields the addresses, local_path_of_uri turns one into a path, and
 * decide_drop judges entries that already carry what opening them showed. None of these functions
 * touches the file system.
 */
#include "page/dropped_files.h"

#include <cstdint>

#include "page/percent_decoding.h"

namespace page {

std::vector<std::string> uri_list_entries(std::string_view text) {
  std::vector<std::string> entries;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The line is consumed before the `continue` below, so skipped lines cannot stall the loop. A
    // last line without a newline empties the text.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    if (line.empty() || line.front() == '#') continue;
    entries.emplace_back(line);
  }
  return entries;
}

std::optional<std::string> local_path_of_uri(std::string_view uri) {
  constexpr std::string_view scheme = "file://";
  if (uri.size() < scheme.size()) return std::nullopt;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    char c = uri[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != scheme[i]) return std::nullopt;
  }
  std::string_view rest = uri.substr(scheme.size());
  std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view host = rest.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::nullopt;
  std::string_view encoded = rest.substr(slash);
  // A query or a fragment makes it no plain path.
  if (encoded.find_first_of("?#") != std::string_view::npos) return std::nullopt;
  std::optional<std::string> path = percent_decoded(encoded);
  // C file functions stop at a NUL, so a path holding one would name a different file there.
  if (!path || path->find('\0') != std::string::npos) return std::nullopt;
  return path;
}

DropDecision decide_drop(const std::vector<DroppedEntry>& entries, std::uint64_t bound) {
  DropDecision decision;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].local || !entries[i].regular) continue;
    decision.delivered.push_back(i);
    // Saturating: sizes near the type's limit must not wrap below the bound.
    std::uint64_t size = entries[i].size;
    decision.total = size > UINT64_MAX - decision.total ? UINT64_MAX : decision.total + size;
  }
  if (decision.delivered.empty()) return decision;
  // A total equal to the bound still fits: with a bound of 100, sizes 60 and 40 are delivered, 60
  // and 41 are not. `delivered` stays filled for TooBig, so the verdict must be read first.
  decision.verdict = decision.total > bound ? DropVerdict::TooBig : DropVerdict::Deliver;
  return decision;
}

}  // namespace page
