/*
 * Acts as a notification server and a dock on a D-Bus bus and records what clients send there, so
 * that tests can examine it. A thread of its own connects, runs a GLib main loop and has
 * ServerCallbacks parse what arrives into records guarded by mutex_. Test threads wait on changed_
 * until the records satisfy them and get copies back. How a Notify call is answered depends on
 * state that must be set before the call arrives. The constructor returns once the thread is
 * ready, and the destructor stops the loop and joins it.
 */
#include "recording_notification_server.h"

#include <stdexcept>

namespace notify_test {
namespace {

// GDBus checks calls against this description before method_call sees them: a Notify with other
// argument types gets an error from GDBus and is not recorded. The declared result, one "u", is
// also why the deliberately wrong replies must go through send_raw_reply.
constexpr const char* INTROSPECTION = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" name="app_name" direction="in"/>
      <arg type="u" name="replaces_id" direction="in"/>
      <arg type="s" name="app_icon" direction="in"/>
      <arg type="s" name="summary" direction="in"/>
      <arg type="s" name="body" direction="in"/>
      <arg type="as" name="actions" direction="in"/>
      <arg type="a{sv}" name="hints" direction="in"/>
      <arg type="i" name="expire_timeout" direction="in"/>
      <arg type="u" name="id" direction="out"/>
    </method>
  </interface>
</node>)";

// The child is a new reference and the characters belong to it, so they are copied into the string
// before the reference is dropped. The child at `index` must exist and hold a string.
std::string string_at(GVariant* tuple, std::size_t index) {
  GVariant* child = g_variant_get_child_value(tuple, index);
  std::string text = g_variant_get_string(child, nullptr);
  g_variant_unref(child);
  return text;
}

// Copies the arguments out, so the record outlives the message. With an unexpected signature just
// the sender and the signature are filled in, because the getters below need exactly these
// positions and types.
ReceivedNotify parse_call(const char* sender, GVariant* parameters) {
  ReceivedNotify call;
  call.sender = sender != nullptr ? sender : "";
  call.signature = g_variant_get_type_string(parameters);
  if (call.signature != "(susssasa{sv}i)") {
    return call;
  }
  call.app_name = string_at(parameters, 0);
  GVariant* replaces_id = g_variant_get_child_value(parameters, 1);
  call.replaces_id = g_variant_get_uint32(replaces_id);
  g_variant_unref(replaces_id);
  call.app_icon = string_at(parameters, 2);
  call.summary = string_at(parameters, 3);
  call.body = string_at(parameters, 4);
  GVariant* actions = g_variant_get_child_value(parameters, 5);
  for (std::size_t i = 0; i < g_variant_n_children(actions); ++i) {
    call.actions.push_back(string_at(actions, i));
  }
  g_variant_unref(actions);
  GVariant* hints = g_variant_get_child_value(parameters, 6);
  call.hint_count = g_variant_n_children(hints);
  g_variant_unref(hints);
  GVariant* expire_timeout = g_variant_get_child_value(parameters, 7);
  call.expire_timeout = g_variant_get_int32(expire_timeout);
  g_variant_unref(expire_timeout);
  return call;
}

// Works like parse_call, but the properties are a dictionary whose keys may be missing.
// property_count counts the entries whatever their keys, so an update with "count" and
// "count-visible" gives 2 and a test can tell that nothing else came along.
ReceivedLauncherUpdate parse_launcher_update(const char* sender, const char* path,
                                             GVariant* parameters) {
  ReceivedLauncherUpdate update;
  update.sender = sender != nullptr ? sender : "";
  update.path = path != nullptr ? path : "";
  update.signature = g_variant_get_type_string(parameters);
  if (update.signature != "(sa{sv})") {
    return update;
  }
  update.app_uri = string_at(parameters, 0);
  GVariant* properties = g_variant_get_child_value(parameters, 1);
  update.property_count = g_variant_n_children(properties);
  // The lookup gives null when the key is absent or its value has another type. The field then
  // keeps its initial value, which is how a progress update shows that it carried no count.
  GVariant* count = g_variant_lookup_value(properties, "count", G_VARIANT_TYPE_INT64);
  if (count != nullptr) {
    update.count = g_variant_get_int64(count);
    g_variant_unref(count);
  }
  GVariant* visible = g_variant_lookup_value(properties, "count-visible", G_VARIANT_TYPE_BOOLEAN);
  if (visible != nullptr) {
    update.count_visible = g_variant_get_boolean(visible) != FALSE;
    g_variant_unref(visible);
  }
  GVariant* progress = g_variant_lookup_value(properties, "progress", G_VARIANT_TYPE_DOUBLE);
  if (progress != nullptr) {
    update.progress = g_variant_get_double(progress);
    g_variant_unref(progress);
  }
  GVariant* progress_visible =
      g_variant_lookup_value(properties, "progress-visible", G_VARIANT_TYPE_BOOLEAN);
  if (progress_visible != nullptr) {
    update.progress_visible = g_variant_get_boolean(progress_visible) != FALSE;
    g_variant_unref(progress_visible);
  }
  g_variant_unref(properties);
  return update;
}

}  // namespace

// GDBus runs these on the server's thread, because run() registers them while context_ is that
// thread's default context. user_data is the server itself. Changes to the records are made under
// mutex_ and announced through changed_, which the wait functions rely on.
struct ServerCallbacks {
  static void launcher_update(GDBusConnection*, const gchar* sender, const gchar* path,
                              const gchar*, const gchar*, GVariant* parameters,
                              gpointer user_data) {
    auto* server = static_cast<RecordingNotificationServer*>(user_data);
    std::lock_guard lock(server->mutex_);
    server->launcher_updates_.push_back(parse_launcher_update(sender, path, parameters));
    server->changed_.notify_all();
  }

  static void method_call(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                          const gchar*, GVariant* parameters, GDBusMethodInvocation* invocation,
                          gpointer user_data) {
    auto* server = static_cast<RecordingNotificationServer*>(user_data);
    std::lock_guard lock(server->mutex_);
    // Recorded before it is answered, so a client that already has its reply can count on its call
    // being in calls_.
    server->calls_.push_back(parse_call(sender, parameters));
    if (server->holding_) {
      // The invocation's reference moves into held_; release_held_replies() or vanish() gives it
      // up later.
      server->held_.push_back(invocation);
    } else {
      server->answer(invocation);
    }
    server->changed_.notify_all();
  }

  // Follows connections as they join and leave. The bus sends name, old owner and new owner:
  // (":1.5", "", ":1.5") means :1.5 joined, and (":1.5", ":1.5", "") means it left. A bus does not
  // reuse unique names, so a name in left_ stays gone.
  static void name_owner_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                 const gchar*, GVariant* parameters, gpointer user_data) {
    auto* server = static_cast<RecordingNotificationServer*>(user_data);
    const gchar* name = nullptr;
    const gchar* old_owner = nullptr;
    const gchar* new_owner = nullptr;
    // "&s" borrows the strings from `parameters`, so there is nothing to free, and the sets must
    // store copies.
    g_variant_get(parameters, "(&s&s&s)", &name, &old_owner, &new_owner);
    // Unique connection names start with a colon. Well-known names such as
    // org.freedesktop.Notifications change owner without telling whether a connection came or
    // went.
    if (name[0] != ':') {
      return;
    }
    std::lock_guard lock(server->mutex_);
    if (old_owner[0] == '\0') {
      server->joined_.insert(name);
    }
    if (new_owner[0] == '\0') {
      server->left_.insert(name);
    }
    server->changed_.notify_all();
  }
};

namespace {

// Sends a reply of any type: the invocation's own return functions refuse
// values that do not match the introspection data, and a real server's bugs
// are not so checked.
void send_raw_reply(GDBusMethodInvocation* invocation, GVariant* body) {
  GDBusMessage* reply =
      g_dbus_message_new_method_reply(g_dbus_method_invocation_get_message(invocation));
  g_dbus_message_set_body(reply, body);
  g_dbus_connection_send_message(g_dbus_method_invocation_get_connection(invocation), reply,
                                 G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
  g_object_unref(reply);
  // The invocation's return functions would have consumed this reference; as they are bypassed, it
  // is dropped here.
  g_object_unref(invocation);
}

}  // namespace

// Call with mutex_ held, since it reads reply_ and advances next_id_. Each case uses up the
// invocation's reference, so the caller must not touch it afterwards.
void RecordingNotificationServer::answer(GDBusMethodInvocation* invocation) {
  switch (reply_) {
    case NotifyReply::Id:
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", next_id_++));
      break;
    case NotifyReply::Text:
      send_raw_reply(invocation, g_variant_new("(s)", "7"));
      break;
    case NotifyReply::Nothing:
      send_raw_reply(invocation, g_variant_new("()"));
      break;
    case NotifyReply::TwoNumbers:
      send_raw_reply(invocation, g_variant_new("(uu)", 7u, 8u));
      break;
    case NotifyReply::ErrorReply:
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                                 "refused");
      break;
  }
}

// Blocks until run() reports, so a constructed server is already subscribed and, with own_name,
// holds the notification name. Otherwise it throws std::runtime_error with the reason.
RecordingNotificationServer::RecordingNotificationServer(const std::string& bus_address,
                                                         bool own_name) {
  thread_ = std::thread([this, bus_address, own_name] { run(bus_address, own_name); });
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return ready_; });
  if (!start_error_.empty()) {
    lock.unlock();
    // The destructor does not run for an object whose constructor throws, and destroying a thread
    // that is still joinable would terminate the process.
    thread_.join();
    throw std::runtime_error(start_error_);
  }
}

// Held calls are answered first, so that their clients do not wait on a server that is going away.
RecordingNotificationServer::~RecordingNotificationServer() {
  release_held_replies();
  // The quit is queued as a source on context_ instead of being called directly. The constructor
  // may return before run() reaches g_main_loop_run, and a quit made before then would be lost,
  // whereas the queued source waits for the loop and then ends it.
  g_main_context_invoke(
      context_,
      [](gpointer loop) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      loop_);
  thread_.join();
}

// Body of the server's thread: connect, subscribe, optionally take the name, report to the
// constructor, run the loop, then undo it. A failure is collected as text in `failure`, and the
// later steps are skipped when it is set.
void RecordingNotificationServer::run(const std::string& bus_address, bool own_name) {
  context_ = g_main_context_new();
  // Must come before the subscriptions and the registration, as GDBus delivers callbacks to the
  // context that is the thread's default when they are made.
  g_main_context_push_thread_default(context_);
  loop_ = g_main_loop_new(context_, FALSE);

  GError* error = nullptr;
  std::string failure;
  guint registration = 0;
  guint subscription = 0;
  guint launcher_subscription = 0;
  GDBusNodeInfo* node = nullptr;
  // A private connection, not the process-wide one from g_bus_get. It has its own unique name, and
  // closing it in vanish() neither disturbs other users of the bus nor ends the process.
  connection_ = g_dbus_connection_new_for_address_sync(
      bus_address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (connection_ == nullptr) {
    failure = std::string("server cannot connect: ") + error->message;
  } else {
    subscription = g_dbus_connection_signal_subscribe(
        connection_, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
        "/org/freedesktop/DBus", nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        &ServerCallbacks::name_owner_changed, this, nullptr);
    // No sender or path is given, so updates from any client and object path are recorded.
    launcher_subscription = g_dbus_connection_signal_subscribe(
        connection_, nullptr, "com.canonical.Unity.LauncherEntry", "Update", nullptr, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, &ServerCallbacks::launcher_update, this, nullptr);
    // The subscription's match rule goes out without waiting; a round trip
    // after it makes sure the bus applies it before anyone else connects.
    GVariant* bus_id = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetId", nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 10'000, nullptr, &error);
    if (bus_id == nullptr) {
      failure = std::string("server cannot talk to the bus: ") + error->message;
    } else {
      g_variant_unref(bus_id);
    }
  }
  if (failure.empty() && own_name) {
    node = g_dbus_node_info_new_for_xml(INTROSPECTION, nullptr);
    static const GDBusInterfaceVTable vtable = {
        &ServerCallbacks::method_call, nullptr, nullptr, {}};
    // The object is exported before the name is requested, so a client that finds the name owned
    // also finds a handler behind it.
    registration =
        g_dbus_connection_register_object(connection_, "/org/freedesktop/Notifications",
                                          node->interfaces[0], &vtable, this, nullptr, &error);
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 4u),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 10'000, nullptr, &error);
    guint32 result = 0;
    if (reply != nullptr) {
      g_variant_get(reply, "(u)", &result);
      g_variant_unref(reply);
    }
    // A failed call leaves `result` at 0, so an error and a refusal by the bus are both caught
    // here.
    if (registration == 0 || result != 1) {
      failure = "server cannot own org.freedesktop.Notifications";
    }
  }
  g_clear_error(&error);
  {
    // The reason and ready_ are set under one lock, so the constructor sees them together.
    // connection_, loop_ and context_ were set earlier, which lets other threads use them once the
    // constructor returns.
    std::lock_guard lock(mutex_);
    start_error_ = failure;
    ready_ = true;
    changed_.notify_all();
  }
  // After a failed start the loop must not run: the constructor is about to join this thread, and
  // nobody would quit the loop.
  if (failure.empty()) {
    g_main_loop_run(loop_);
  }
  if (connection_ != nullptr) {
    if (own_name && failure.empty()) {
      // Let go of the name before leaving, so that a server started next on
      // the same bus can take it at once.
      GVariant* released = g_dbus_connection_call_sync(
          connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "ReleaseName", g_variant_new("(s)", "org.freedesktop.Notifications"),
          G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 10'000, nullptr, nullptr);
      // Null after vanish(), for example, when the connection is already closed and the bus has
      // dropped the name by itself.
      if (released != nullptr) {
        g_variant_unref(released);
      }
    }
    if (registration != 0) {
      g_dbus_connection_unregister_object(connection_, registration);
    }
    g_dbus_connection_signal_unsubscribe(connection_, subscription);
    g_dbus_connection_signal_unsubscribe(connection_, launcher_subscription);
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
  }
  if (node != nullptr) {
    g_dbus_node_info_unref(node);
  }
  g_main_loop_unref(loop_);
  g_main_context_pop_thread_default(context_);
  g_main_context_unref(context_);
}

// Affects calls that arrive from now on; they are recorded as usual but get no reply.
void RecordingNotificationServer::hold_replies() {
  std::lock_guard lock(mutex_);
  holding_ = true;
}

// Answers the held calls in order of arrival with valid ids, whatever reply_ says, and lets later
// calls be answered at once. With next_id_ at 3 and two calls held they get 3 and 4, and the next
// id is 5. Does nothing for calls when held_ is empty, as after vanish().
void RecordingNotificationServer::release_held_replies() {
  std::lock_guard lock(mutex_);
  holding_ = false;
  for (GDBusMethodInvocation* invocation : held_) {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", next_id_++));
  }
  held_.clear();
}

void RecordingNotificationServer::reply_with(NotifyReply reply) {
  std::lock_guard lock(mutex_);
  reply_ = reply;
}

// Leaves the bus with the held calls unanswered, so that the bus fails them for their callers. The
// references are dropped without a reply. The loop keeps running until the destructor stops it,
// and the records stay readable.
void RecordingNotificationServer::vanish() {
  std::lock_guard lock(mutex_);
  g_dbus_connection_close_sync(connection_, nullptr, nullptr);
  for (GDBusMethodInvocation* invocation : held_) {
    g_object_unref(invocation);
  }
  held_.clear();
}

// Returns at `count` calls or at the limit, with whatever is there, so callers must check the
// size. The count runs from construction: after one warm-up call, four more are awaited with 5. A
// count of 0 gives a snapshot at once.
std::vector<ReceivedNotify> RecordingNotificationServer::wait_for_calls(
    std::size_t count, std::chrono::seconds limit) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, limit, [&] { return calls_.size() >= count; });
  return calls_;
}

// Counts from construction too, so a test adds the updates it has already seen to the number it
// expects next.
std::vector<ReceivedLauncherUpdate> RecordingNotificationServer::wait_for_launcher_updates(
    std::size_t count, std::chrono::seconds limit) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, limit, [&] { return launcher_updates_.size() >= count; });
  return launcher_updates_;
}

// Names that left before this call count as well, since left_ keeps them. True at once for an
// empty list, false if a name is still missing at the limit.
bool RecordingNotificationServer::wait_until_disconnected(
    const std::vector<std::string>& unique_names, std::chrono::seconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] {
    for (const std::string& name : unique_names) {
      if (left_.count(name) == 0) {
        return false;
      }
    }
    return true;
  });
}

bool RecordingNotificationServer::wait_for_connections_come_and_go(std::size_t count,
                                                                   std::chrono::seconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] {
    std::size_t gone = 0;
    for (const std::string& name : joined_) {
      gone += left_.count(name);
    }
    return gone >= count;
  });
}

// Asks the bus itself instead of the recorded signals, which may lag behind. Needs the connection
// open, so it throws after vanish().
bool RecordingNotificationServer::is_on_bus(const std::string& unique_name) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "NameHasOwner", g_variant_new("(s)", unique_name.c_str()), G_VARIANT_TYPE("(b)"),
      G_DBUS_CALL_FLAGS_NONE, 10'000, nullptr, &error);
  if (reply == nullptr) {
    // Copied first, because clearing the error frees its message.
    std::string message = error->message;
    g_clear_error(&error);
    throw std::runtime_error("NameHasOwner failed: " + message);
  }
  // For "b", g_variant_get writes a gboolean, which is wider than a C++ bool.
  gboolean has_owner = FALSE;
  g_variant_get(reply, "(b)", &has_owner);
  g_variant_unref(reply);
  return has_owner != FALSE;
}

}  // namespace notify_test
