#include "page/print_subject.h"

#include <cctype>

namespace page {
namespace {

std::string_view media_type(std::string_view mime) {
  mime = mime.substr(0, mime.find(';'));
  while (!mime.empty() && (mime.front() == ' ' || mime.front() == '\t')) mime.remove_prefix(1);
  while (!mime.empty() && (mime.back() == ' ' || mime.back() == '\t')) mime.remove_suffix(1);
  return mime;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

PrintSubject print_subject(std::string_view main_resource_mime_type) {
  return equals_ignoring_case(media_type(main_resource_mime_type), "application/pdf")
             ? PrintSubject::Document
             : PrintSubject::Page;
}

}  // namespace page
