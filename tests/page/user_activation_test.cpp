#include "page/user_activation.h"

#include <gtest/gtest.h>

namespace {

TEST(UserActivation, OneRequestPerPress) {
  page::UserActivation activation;
  // Before any press, even a request the engine calls a gesture is refused.
  EXPECT_FALSE(page::consume_user_activation(activation, true));

  page::note_user_input(activation);
  EXPECT_FALSE(page::consume_user_activation(activation, false));  // a redirect inherits nothing
  EXPECT_TRUE(page::consume_user_activation(activation, true));
  EXPECT_FALSE(page::consume_user_activation(activation, true));  // the second of one click

  page::note_user_input(activation);
  page::note_user_input(activation);
  EXPECT_TRUE(page::consume_user_activation(activation, true));
  EXPECT_FALSE(page::consume_user_activation(activation, true));  // presses do not add up
}

}  // namespace
