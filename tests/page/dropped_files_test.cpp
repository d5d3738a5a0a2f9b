/*
 * Checks the steps from a drop to the files handed over: uri_list_entries splits the dropped text
 * into URIs, local_path_of_uri turns each into a path or refuses it, and decide_drop judges the
 * entries by kind and total size. Each step is tested on its own, with literal input and no access
 * to the disk.
 */
#include "page/dropped_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// Lines may end in CRLF or a bare LF. Escapes such as %20 are left alone here; decoding belongs to
// local_path_of_uri.
TEST(DroppedFiles, UriListEntries) {
  EXPECT_EQ(
      page::uri_list_entries("# from the file manager\r\nfile:///a.txt\r\n\r\n"
                             "  file:///b%20c.pdf \nhttps://example.test/x"),
      (std::vector<std::string>{"file:///a.txt", "file:///b%20c.pdf", "https://example.test/x"}));
  EXPECT_TRUE(page::uri_list_entries("").empty());
  EXPECT_TRUE(page::uri_list_entries("\r\n# only a comment\r\n").empty());
}

// An escaped %3F or %23 becomes part of the file name, while a bare "?" or "#" makes the whole URI
// refused.
TEST(DroppedFiles, LocalPathOfUri) {
  const struct {
    const char* uri;
    std::optional<std::string> path;
  } cases[] = {
      {"file:///home/ana/factura.pdf", "/home/ana/factura.pdf"},
      {"FILE:///tmp/x", "/tmp/x"},
      {"file://localhost/tmp/x", "/tmp/x"},
      {"file:///home/ana/Mis%20documentos/a%C3%B1o.txt", "/home/ana/Mis documentos/año.txt"},
      {"file:///tmp/%3Fraro%23", "/tmp/?raro#"},
      // Another machine's file, or no file at all.
      {"file://servidor/compartido/a.txt", std::nullopt},
      {"https://example.test/a.txt", std::nullopt},
      {"smb://servidor/a.txt", std::nullopt},
      {"file:", std::nullopt},
      {"file://", std::nullopt},
      // Not a plain path: a query, a fragment, bad or NUL escapes.
      {"file:///tmp/a.txt?x=1", std::nullopt},
      {"file:///tmp/a.txt#parte", std::nullopt},
      {"file:///tmp/a%2", std::nullopt},
      {"file:///tmp/a%zz", std::nullopt},
      {"file:///tmp/a%00.txt", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(page::local_path_of_uri(c.uri), c.path) << c.uri;
}

TEST(DroppedFiles, DecideDrop) {
  // Only an entry with both flags set can be delivered; the third value is its size in bytes,
  // which counts for such files alone.
  const page::DroppedEntry file{true, true, 10};
  const page::DroppedEntry folder{true, false, 4096};
  const page::DroppedEntry elsewhere{false, false, 0};
  const std::uint64_t bound = page::DROP_BOUND_BYTES;
  const struct {
    const char* what;
    std::vector<page::DroppedEntry> entries;
    page::DropVerdict verdict;
    // Positions in entries, not among the files kept: a folder followed by a file gives 1. They
    // are filled in for TooBig as well.
    std::vector<std::size_t> delivered;
  } cases[] = {
      {"one file", {file}, page::DropVerdict::Deliver, {0}},
      {"an empty file", {{true, true, 0}}, page::DropVerdict::Deliver, {0}},
      {"a folder is not offered", {folder, file}, page::DropVerdict::Deliver, {1}},
      {"only folders", {folder, folder}, page::DropVerdict::NotFiles, {}},
      {"links and remote files", {elsewhere, elsewhere}, page::DropVerdict::NotFiles, {}},
      {"nothing", {}, page::DropVerdict::NotFiles, {}},
      {"exactly the bound", {{true, true, bound - 10}, file}, page::DropVerdict::Deliver, {0, 1}},
      {"one byte over, in all", {{true, true, bound - 9}, file}, page::DropVerdict::TooBig, {0, 1}},
      {"a big folder counts nothing",
       {{true, false, bound * 2}, file},
       page::DropVerdict::Deliver,
       {1}},
      {"sizes that would wrap",
       {{true, true, UINT64_MAX}, file},
       page::DropVerdict::TooBig,
       {0, 1}},
  };
  // The bound itself is allowed: bound - 10 plus 10 is delivered, bound - 9 plus 10 is one byte
  // too many. UINT64_MAX plus 10 would wrap to 9 in a plain sum and pass as small, so the total
  // has to be checked without wrapping.
  for (const auto& c : cases) {
    page::DropDecision decision = page::decide_drop(c.entries);
    EXPECT_EQ(decision.verdict, c.verdict) << c.what;
    EXPECT_EQ(decision.delivered, c.delivered) << c.what;
  }
}

}  // namespace
