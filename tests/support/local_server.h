#pragma once

#include <sys/types.h>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "feed/feed_client.h"

namespace feed_test {

// A fresh directory under the system's temporary directory, removed at the end.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::filesystem::path path;
};

std::string read_file(const std::filesystem::path& path);

// A certificate authority made for this run and a server certificate for
// 127.0.0.1 that it issued.
struct TestCa {
  std::filesystem::path ca_pem_file;
  std::filesystem::path server_cert_file;
  std::filesystem::path server_key_file;
  std::string ca_pem;
};
TestCa make_test_ca(const std::filesystem::path& directory);

// The local test server (feed_test_server.py) in a child process, listening on
// an ephemeral port of 127.0.0.1 until destroyed.
class LocalServer {
 public:
  // `arguments` are passed to the script after the log option; an HTTPS server
  // gets the test CA's server certificate.
  explicit LocalServer(std::vector<std::string> arguments, const TestCa* tls = nullptr);
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  int port() const { return port_; }
  std::string origin() const;

  // Everything the server has logged so far, one object per line.
  std::vector<nlohmann::json> log() const;
  std::vector<nlohmann::json> requests() const;
  int accepted_connections() const;
  // Waits, up to the limit, until an entry with this "event" is logged.
  bool wait_for_event(const std::string& event, std::chrono::milliseconds limit) const;

 private:
  TempDir directory_;
  bool tls_ = false;
  pid_t pid_ = -1;
  int port_ = 0;
};

// Settings for a client of a local server: short limits, no proxy, and only
// the given roots.
feed::FeedClientSettings local_settings(const std::string& origin, std::string_view roots_pem);

feed::FeedClient make_client(feed::FeedClientSettings settings);

}  // namespace feed_test
