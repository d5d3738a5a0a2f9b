#include "page/print_file.h"

#include "base/user_texts.h"

namespace page {
namespace {

constexpr std::size_t MAX_BASENAME_BYTES = 150;

bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool absolute(std::optional<std::string_view> path) {
  return path && !path->empty() && path->front() == '/';
}

}  // namespace

std::string print_file_basename(std::string_view title) {
  std::string name;
  for (char c : title) {
    auto byte = static_cast<unsigned char>(c);
    bool space = byte < 0x20 || byte == 0x7F || c == ' ';
    if (space) {
      if (!name.empty() && name.back() != ' ') name.push_back(' ');
      continue;
    }
    // A title such as "Factura 12/2024" names one file, not a folder; the
    // others are refused by the file systems of memory sticks.
    if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
        c == '>' || c == '|') {
      name.push_back('-');
      continue;
    }
    name.push_back(c);
  }
  // No hidden file, no "..", no name that ends in a space or a dot.
  std::size_t first = name.find_first_not_of(". ");
  name = first == std::string::npos ? std::string() : name.substr(first);
  if (name.size() > MAX_BASENAME_BYTES) {
    std::size_t cut = MAX_BASENAME_BYTES;
    while (cut > 0 && continuation_byte(name[cut])) --cut;
    name.resize(cut);
  }
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  if (name.empty()) return std::string(texts::UNTITLED_PRINT);
  return name;
}

std::optional<std::string> print_directory(std::optional<std::string_view> xdg_documents,
                                           std::optional<std::string_view> home) {
  if (absolute(xdg_documents)) return std::string(*xdg_documents);
  if (absolute(home)) return std::string(*home);
  return std::nullopt;
}

Sheet sheet_for_engine(Sheet chosen) {
  if (chosen.orientation == SheetOrientation::Landscape ||
      chosen.orientation == SheetOrientation::ReverseLandscape) {
    return Sheet{chosen.height_mm, chosen.width_mm, SheetOrientation::Portrait};
  }
  return chosen;
}

}  // namespace page
