// The check through which the test build takes its mock service's origin at
// run time: bare http origins on loopback pass unchanged, anything else is
// refused with the value quoted.
#include "config/loopback_origin.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LoopbackHttpOrigin, AcceptsBareLoopbackOrigins) {
  for (const char* origin :
       {"http://127.0.0.1:47831", "http://127.0.0.1", "http://127.255.0.9:1",
        "http://127.0.0.2:65535", "http://[::1]:8000", "http://[::1]", "http://localhost:8123"}) {
    const auto checked = config::loopback_http_origin(origin);
    ASSERT_TRUE(checked.ok()) << origin << ": " << checked.error().description;
    EXPECT_EQ(checked.value(), origin);
  }
}

TEST(LoopbackHttpOrigin, RefusesEverythingElse) {
  for (const char* value :
       {"", "127.0.0.1:47831", "https://127.0.0.1:47831", "HTTP://127.0.0.1:1", "http://",
        "http://:80",
        // Another machine, or a loopback address written so that it may not read as one.
        "http://10.0.0.1:80", "http://128.0.0.1:80", "http://0.0.0.0:80", "http://[::2]:80",
        "http://app.vidrana.com", "http://localhost.example.com:80", "http://127.1:80",
        "http://127.0.0.01:80", "http://127.0.0.256:80", "http://127.0.0.1.:80",
        "http://0x7f.0.0.1:80", "http://[::ffff:127.0.0.1]:80",
        // Bad ports.
        "http://127.0.0.1:", "http://127.0.0.1:0", "http://127.0.0.1:65536",
        "http://127.0.0.1:123456", "http://127.0.0.1:080", "http://127.0.0.1:8a",
        "http://[::1]:", "http://127.0.0.1:1:2",
        // Anything after the port, or before the host.
        "http://127.0.0.1:80/", "http://127.0.0.1/", "http://127.0.0.1:80/x",
        "http://127.0.0.1:80?q", "http://127.0.0.1:80#f", "http://127.0.0.1:80 ",
        " http://127.0.0.1:80", "http://user@127.0.0.1:80", "http://[::1]]:80"}) {
    const auto checked = config::loopback_http_origin(value);
    ASSERT_FALSE(checked.ok()) << "accepted '" << value << "'";
    EXPECT_NE(checked.error().description.find("'" + std::string(value) + "'"), std::string::npos)
        << checked.error().description;
  }
}

}  // namespace
