// Downloads go to the user's download folder under a hidden temporary name
// and are moved to a free name only once complete, so that nothing partial is
// left behind and no existing file is ever replaced.

#include "shell/downloads.h"

#include <glib/gstdio.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>

#include "glib/string_owner.h"
#include "page/download_file.h"
#include "shell/application_state.h"

namespace shell {
namespace {

// A null from GLib becomes nullopt, since building a string_view from a null pointer is undefined.
std::optional<std::string_view> optional_text(const char* text) {
  if (text == nullptr) return std::nullopt;
  return std::string_view(text);
}

void tell_user(const InFlightDownload& state, notify::NotificationContent content) {
  if (state.app->behaviour.tell_user) state.app->behaviour.tell_user(std::move(content));
}

void remove_temporary(const InFlightDownload& state) {
  // The path stays empty until a destination is chosen; without this return the second unlink
  // would aim at ".wkdownload" in the working directory. The results of both unlinks are ignored,
  // so a file that was never written is no error.
  if (state.temporary_path.empty()) return;
  g_unlink(state.temporary_path.c_str());
  // The engine may still hold the bytes under its own working name.
  g_unlink((state.temporary_path + ".wkdownload").c_str());
}

gboolean decide_destination_cb(WebKitDownload* download, gchar* suggested, gpointer data) {
  auto* state = static_cast<InFlightDownload*>(data);
  state->name = page::safe_download_name(suggested != nullptr ? suggested : "");
  std::optional<std::string> directory =
      page::download_directory(optional_text(g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)),
                               optional_text(g_get_home_dir()));
  // With no folder the download is cancelled while state->directory is still empty, which settle()
  // reports as a failure. TRUE tells WebKit the signal was handled, so its default handler picks
  // no destination.
  if (!directory || g_mkdir_with_parents(directory->c_str(), 0755) != 0) {
    webkit_download_cancel(download);
    return TRUE;
  }
  state->directory = *directory;
  // Two 32-bit draws make one 64-bit number: 1 as the high half and 2 as the low give 4294967298.
  // Together with the process id it makes a shared temporary name unlikely.
  std::uint64_t random = (std::uint64_t{g_random_int()} << 32) | g_random_int();
  state->temporary_path =
      *directory + "/" + page::temporary_download_name(static_cast<long>(getpid()), random);
  glib::StringOwner uri(g_filename_to_uri(state->temporary_path.c_str(), nullptr, nullptr));
  if (!uri) {
    webkit_download_cancel(download);
    return TRUE;
  }
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, uri.get());
  return TRUE;
}

// Only marks the failure; download_finished_cb follows, and settle() reads the flag there.
void download_failed_cb(WebKitDownload* /*download*/, GError* /*error*/, gpointer data) {
  static_cast<InFlightDownload*>(data)->failed = true;
}

bool body_complete(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  if (response == nullptr) return false;
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  const char* encoding =
      headers != nullptr ? soup_message_headers_get_one(headers, "Content-Encoding") : nullptr;
  // With a coding such as gzip the announced length counts encoded bytes while the received count
  // may not, so the two need not agree; page::download_complete is told which case it has. A
  // missing header, or "identity" in upper or lower case, gives false.
  bool recoded = encoding != nullptr && g_ascii_strcasecmp(encoding, "identity") != 0;
  return page::download_complete(webkit_download_get_received_data_length(download),
                                 webkit_uri_response_get_content_length(response), recoded);
}

// What became of a download that ended, for the user.
std::optional<notify::NotificationContent> settle(InFlightDownload& state) {
  std::string name = state.name.empty() ? page::safe_download_name("") : state.name;
  // Tested before failure, so that a download the user left behind loses its files without a
  // message.
  if (state.abandoned) {
    remove_temporary(state);
    return std::nullopt;
  }
  if (state.failed || state.directory.empty() || !body_complete(state.download)) {
    remove_temporary(state);
    return page::download_failed_message(name);
  }
  // The file gets its final name only after the checks above, and an error here still removes the
  // temporary one.
  base::Result<std::string> kept =
      page::keep_download(state.temporary_path, state.directory, state.name);
  if (!kept) {
    remove_temporary(state);
    return page::download_failed_message(name);
  }
  return page::download_finished_message(kept.value());
}

// Emitted after "failed" too: the one place where a download ends.
void download_finished_cb(WebKitDownload* download, gpointer data) {
  auto* state = static_cast<InFlightDownload*>(data);
  // Taken before the erase below, which destroys the entry that state points to.
  ApplicationState& app = *state->app;
  std::optional<notify::NotificationContent> told = settle(*state);
  if (told) tell_user(*state, std::move(*told));
  std::erase_if(app.downloads.in_flight, [&](const std::unique_ptr<InFlightDownload>& entry) {
    return entry->download == download;
  });
}

void download_started_cb(WebKitWebContext* /*context*/, WebKitDownload* download, gpointer data) {
  auto* app = static_cast<ApplicationState*>(data);
  auto state = std::make_unique<InFlightDownload>();
  state->app = app;
  state->download = WEBKIT_DOWNLOAD(g_object_ref(download));
  g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination_cb), state.get());
  g_signal_connect(download, "failed", G_CALLBACK(download_failed_cb), state.get());
  g_signal_connect(download, "finished", G_CALLBACK(download_finished_cb), state.get());
  // The handlers hold the raw pointer; moving the unique_ptr into the list leaves the object at
  // the same address.
  app->downloads.in_flight.push_back(std::move(state));
}

}  // namespace

// WebKit may keep the download alive longer than this entry, so the handlers go first and no late
// signal reaches freed memory.
InFlightDownload::~InFlightDownload() {
  g_signal_handlers_disconnect_by_data(download, this);
  g_object_unref(download);
}

void install_downloads(ApplicationState& app) {
  g_signal_connect(app.web_context, "download-started", G_CALLBACK(download_started_cb), &app);
}

void abandon_downloads(ApplicationState& app) {
  // Settled here, not when the engine reports back: the process may end first.
  std::vector<std::unique_ptr<InFlightDownload>> leaving = std::move(app.downloads.in_flight);
  // A moved-from vector is only promised to be valid, so it is emptied explicitly.
  app.downloads.in_flight.clear();
  for (const std::unique_ptr<InFlightDownload>& state : leaving) {
    state->abandoned = true;
    // Cancelling makes WebKit emit "failed" and "finished"; with the handlers gone first, neither
    // can settle an entry this loop owns.
    g_signal_handlers_disconnect_by_data(state->download, state.get());
    webkit_download_cancel(state->download);
    remove_temporary(*state);
  }
}

}  // namespace shell
