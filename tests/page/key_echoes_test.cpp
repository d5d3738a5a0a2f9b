#include "page/key_echoes.h"

#include <gtest/gtest.h>

namespace page {
namespace {

TEST(KeyEchoes, TheCopyOfAKeySeenIsAnEchoOnce) {
  KeyEchoes echoes;
  KeyStamp control{true, 1000, 37};
  EXPECT_FALSE(echoes.is_echo(control));
  // The press and release of one key, or the same key pressed again later,
  // are other events.
  EXPECT_FALSE(echoes.is_echo({false, 1000, 37}));
  EXPECT_FALSE(echoes.is_echo({true, 1200, 37}));
  EXPECT_FALSE(echoes.is_echo({true, 1000, 41}));
  EXPECT_TRUE(echoes.is_echo(control));
  // The copy comes back once: seen again, it counts as new.
  EXPECT_FALSE(echoes.is_echo(control));
}

TEST(KeyEchoes, OnlyTheLatestKeysAreKept) {
  KeyEchoes echoes;
  for (std::uint32_t time = 0; time < 40; ++time) EXPECT_FALSE(echoes.is_echo({true, time, 10}));
  EXPECT_FALSE(echoes.is_echo({true, 0, 10}));
  EXPECT_TRUE(echoes.is_echo({true, 39, 10}));
  EXPECT_TRUE(echoes.is_echo({true, 30, 10}));
}

}  // namespace
}  // namespace page
