// The feed answer reader on arbitrary bodies: it must not crash, leak or hit
// undefined behaviour, and must sort every body exactly as the same rules
// applied to a parsed document tree do.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "feed/feed_answer.h"
#include "feed_answer_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const feed::FeedOutcome streamed = feed::read_feed_answer(body);
  if (streamed.kind != feed::FeedOutcomeKind::Accepted && !streamed.records.empty()) {
    std::fprintf(stderr, "records carried by an outcome other than Accepted\n");
    std::abort();
  }
  if (streamed != fuzz::read_feed_answer_as_tree(body)) {
    std::fprintf(stderr, "streaming reader and document tree disagree\n");
    std::abort();
  }
  return 0;
}
