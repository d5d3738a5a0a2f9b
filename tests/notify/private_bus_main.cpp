// main of the test programs that deliver over a private bus: the bus and its
// environment are set up before GoogleTest or any thread starts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "private_bus.h"

notify_test::PrivateBus g_bus;

int main(int argc, char** argv) {
  bool listing_only = false;
  for (int i = 1; i < argc; ++i) {
    listing_only = listing_only || std::string(argv[i]) == "--gtest_list_tests";
  }
  if (!listing_only) {
    g_bus = notify_test::start_private_bus();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", g_bus.address.c_str(), 1);
    ::unsetenv("XDG_RUNTIME_DIR");
  }
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  notify_test::stop_private_bus(g_bus);
  return result;
}
