/*
 * Checks that a MIME type selects printing the document itself only for PDF, ignoring case,
 * surrounding spaces and parameters.
 */
#include "page/print_subject.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(PrintSubject, OnlyAPdfShownPrintsAsTheDocument) {
  // The "-x" and "xpdf" rows rule out matching by prefix or by substring: the whole type must be
  // equal.
  const struct {
    std::string_view mime;
    page::PrintSubject expected;
  } cases[] = {
      {"application/pdf", page::PrintSubject::Document},
      {"Application/PDF", page::PrintSubject::Document},
      {" application/pdf ; name=x", page::PrintSubject::Document},
      {"text/html", page::PrintSubject::Page},
      {"application/pdf-x", page::PrintSubject::Page},
      {"application/xpdf", page::PrintSubject::Page},
      {"", page::PrintSubject::Page},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page::print_subject(c.mime), c.expected) << c.mime;
  }
}

}  // namespace
