/*
 * Hands a local file to the desktop through asynchronous GIO calls, so the caller does not wait
 * for an application to start. Opening goes straight to the default handler for the file's URI.
 * Showing in a folder first gets the session bus and then calls the file manager; if either step
 * fails, the folder's own URI is launched instead.
 */
#include "shell/downloads/file_handover.h"

#include <gio/gio.h>

#include <memory>
#include <string>

#include "glib/error_owner.h"
#include "glib/object_owner.h"
#include "glib/string_owner.h"
#include "glib/variant_owner.h"

namespace shell {
namespace {

// A file manager may start on the call; a hung one must not leave the
// fallback waiting for long.
constexpr int SHOW_ITEMS_TIMEOUT_MS = 5000;

// The caller has long returned by now, so a failed launch is only logged.
void launched_cb(GObject* /*source*/, GAsyncResult* result, gpointer /*data*/) {
  glib::ErrorOwner error;
  if (!g_app_info_launch_default_for_uri_finish(result, error.out())) {
    g_warning("no application took the download: %s", error.message().c_str());
  }
}

void launch_default(const char* uri) {
  g_app_info_launch_default_for_uri_async(uri, nullptr, nullptr, launched_cb, nullptr);
}

std::string folder_uri(const std::string& path) {
  glib::ObjectOwner<GFile> file = glib::adopt_object(g_file_new_for_path(path.c_str()));
  glib::ObjectOwner<GFile> parent = glib::adopt_object(g_file_get_parent(file.get()));
  if (!parent) return "";
  glib::StringOwner uri(g_file_get_uri(parent.get()));
  return uri ? uri.get() : "";
}

// What one "show in folder" carries through its two asynchronous steps.
struct ShowRequest {
  std::string file_uri;
  std::string folder_uri;
};

void shown_cb(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes back the request released to the call, so it is freed on return.
  std::unique_ptr<ShowRequest> request(static_cast<ShowRequest*>(data));
  glib::ErrorOwner error;
  glib::VariantOwner reply(
      g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
  // No reply means an error from the bus or the file manager, or the timeout running out; all end
  // in the folder being opened.
  if (!reply && !request->folder_uri.empty()) launch_default(request->folder_uri.c_str());
}

void bus_ready_cb(GObject* /*source*/, GAsyncResult* result, gpointer data) {
  // Owned here again, so the early return below frees it; otherwise it is released once more to
  // shown_cb.
  std::unique_ptr<ShowRequest> request(static_cast<ShowRequest*>(data));
  glib::ErrorOwner error;
  glib::ObjectOwner<GDBusConnection> bus =
      glib::adopt_object(g_bus_get_finish(result, error.out()));
  if (!bus) {
    if (!request->folder_uri.empty()) launch_default(request->folder_uri.c_str());
    return;
  }
  const char* items[] = {request->file_uri.c_str(), nullptr};
  // The variant copies the strings of `items`, so the array may go when this function returns
  // while the call is still pending.
  g_dbus_connection_call(bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems",
                         g_variant_new("(^ass)", items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
                         SHOW_ITEMS_TIMEOUT_MS, nullptr, shown_cb, request.release());
}

}  // namespace

void open_with_default_application(const std::string& path) {
  glib::StringOwner uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  if (uri) launch_default(uri.get());
}

void show_in_folder(const std::string& path) {
  // A relative path has no URI: the result is null and nothing is shown.
  glib::StringOwner uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  if (!uri) return;
  auto request = std::make_unique<ShowRequest>(ShowRequest{uri.get(), folder_uri(path)});
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, bus_ready_cb, request.release());
}

}  // namespace shell
