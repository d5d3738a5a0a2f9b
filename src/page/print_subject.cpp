#include "page/print_subject.h"

#include "page/header_value.h"

namespace page {

PrintSubject print_subject(std::string_view main_resource_mime_type) {
  return equals_ignoring_case(header_token(main_resource_mime_type), "application/pdf")
             ? PrintSubject::Document
             : PrintSubject::Page;
}

}  // namespace page
