#pragma once

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace notify_test {

// One "Notify" call as the server received it.
struct ReceivedNotify {
  std::string sender;  // the unique name of the caller's connection
  std::string signature;
  std::string app_name;
  std::uint32_t replaces_id = 0;
  std::string app_icon;
  std::string summary;
  std::string body;
  std::vector<std::string> actions;
  std::size_t hint_count = 0;
  std::int32_t expire_timeout = 0;
};

// One com.canonical.Unity.LauncherEntry "Update" signal as it was broadcast.
struct ReceivedLauncherUpdate {
  std::string sender;
  std::string path;
  std::string signature;
  std::string app_uri;
  std::optional<std::int64_t> count;     // when "count" holds an int64
  std::optional<bool> count_visible;     // when "count-visible" holds a boolean
  std::optional<double> progress;        // when "progress" holds a double
  std::optional<bool> progress_visible;  // when "progress-visible" holds a boolean
  std::size_t property_count = 0;
};

// How the server answers Notify when it is not holding replies.
enum class NotifyReply {
  Id,          // the standard answer: one UINT32
  Text,        // one STRING instead
  Nothing,     // an empty tuple
  TwoNumbers,  // two UINT32
  ErrorReply,  // a D-Bus error
};

// A notification server for tests, on a thread and a bus connection of its
// own. It records every Notify call, every launcher entry update broadcast on
// the bus and every connection that comes and goes on the bus. With own_name false it only watches
// the bus, so that the name "org.freedesktop.Notifications" stays without owner.
class RecordingNotificationServer {
 public:
  RecordingNotificationServer(const std::string& bus_address, bool own_name);
  ~RecordingNotificationServer();
  RecordingNotificationServer(const RecordingNotificationServer&) = delete;
  RecordingNotificationServer& operator=(const RecordingNotificationServer&) = delete;

  // While holding, calls are recorded but not answered until released.
  void hold_replies();
  void release_held_replies();
  void reply_with(NotifyReply reply);
  // Leaves the bus at once, as a crashed server would: its connection closes
  // and calls held so far are never answered.
  void vanish();

  // Every call received so far once there are at least `count` of them, or
  // what there is when the limit passes first.
  std::vector<ReceivedNotify> wait_for_calls(std::size_t count, std::chrono::seconds limit);
  // Every launcher update received so far once there are at least `count`.
  std::vector<ReceivedLauncherUpdate> wait_for_launcher_updates(std::size_t count,
                                                                std::chrono::seconds limit);
  // Whether each unique name has left the bus within the limit.
  bool wait_until_disconnected(const std::vector<std::string>& unique_names,
                               std::chrono::seconds limit);
  // Whether `count` connections other than ours have joined and left.
  bool wait_for_connections_come_and_go(std::size_t count, std::chrono::seconds limit);
  bool is_on_bus(const std::string& unique_name);

 private:
  friend struct ServerCallbacks;
  void run(const std::string& bus_address, bool own_name);
  void answer(GDBusMethodInvocation* invocation);  // with the mutex held

  std::mutex mutex_;
  std::condition_variable changed_;
  bool ready_ = false;
  std::string start_error_;
  bool holding_ = false;
  NotifyReply reply_ = NotifyReply::Id;
  std::vector<GDBusMethodInvocation*> held_;
  std::vector<ReceivedNotify> calls_;
  std::vector<ReceivedLauncherUpdate> launcher_updates_;
  std::set<std::string> joined_;
  std::set<std::string> left_;
  std::uint32_t next_id_ = 1;

  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  std::thread thread_;
};

}  // namespace notify_test
