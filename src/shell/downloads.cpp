// Downloads go to the user's download folder under a hidden temporary name
// and are moved to a free name only once complete, so that nothing partial is
// left behind and no existing file is ever replaced.

#include <glib/gstdio.h>
#include <libsoup/soup.h>

#include <optional>
#include <string>

#include "glib/string_owner.h"
#include "page/download_file.h"
#include "shell/page_behaviour_hooks.h"

namespace shell {
namespace {

constexpr const char* DOWNLOAD_DATA = "vidrana-download";

struct DownloadState {
  ApplicationState* app;
  std::string directory;
  std::string temporary_path;
  std::string name;
  bool failed = false;
};

void free_download_state(gpointer data) { delete static_cast<DownloadState*>(data); }

std::optional<std::string_view> optional_text(const char* text) {
  if (text == nullptr) return std::nullopt;
  return std::string_view(text);
}

void tell_user(const DownloadState& state, notify::NotificationContent content) {
  if (state.app->behaviour.tell_user) state.app->behaviour.tell_user(std::move(content));
}

void remove_temporary(const DownloadState& state) {
  if (state.temporary_path.empty()) return;
  g_unlink(state.temporary_path.c_str());
  // The engine may still hold the bytes under its own working name.
  g_unlink((state.temporary_path + ".wkdownload").c_str());
}

gboolean decide_destination_cb(WebKitDownload* download, gchar* suggested, gpointer data) {
  auto* state = static_cast<DownloadState*>(data);
  state->name = page::safe_download_name(suggested != nullptr ? suggested : "");
  std::optional<std::string> directory =
      page::download_directory(optional_text(g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)),
                               optional_text(g_get_home_dir()));
  if (!directory || g_mkdir_with_parents(directory->c_str(), 0755) != 0) {
    webkit_download_cancel(download);
    return TRUE;
  }
  state->directory = *directory;
  std::uint64_t random = (std::uint64_t{g_random_int()} << 32) | g_random_int();
  state->temporary_path = *directory + "/" + page::temporary_download_name(random);
  glib::StringOwner uri(g_filename_to_uri(state->temporary_path.c_str(), nullptr, nullptr));
  if (!uri) {
    webkit_download_cancel(download);
    return TRUE;
  }
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, uri.get());
  return TRUE;
}

void download_failed_cb(WebKitDownload* /*download*/, GError* /*error*/, gpointer data) {
  static_cast<DownloadState*>(data)->failed = true;
}

bool body_complete(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  if (response == nullptr) return false;
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  const char* encoding =
      headers != nullptr ? soup_message_headers_get_one(headers, "Content-Encoding") : nullptr;
  bool recoded = encoding != nullptr && g_ascii_strcasecmp(encoding, "identity") != 0;
  return page::download_complete(webkit_download_get_received_data_length(download),
                                 webkit_uri_response_get_content_length(response), recoded);
}

// Emitted after "failed" too: the one place where a download ends.
void download_finished_cb(WebKitDownload* download, gpointer data) {
  auto* state = static_cast<DownloadState*>(data);
  std::string name = state->name.empty() ? page::safe_download_name("") : state->name;
  if (state->failed || state->directory.empty() || !body_complete(download)) {
    remove_temporary(*state);
    tell_user(*state, page::download_failed_message(name));
    return;
  }
  base::Result<std::string> kept =
      page::keep_download(state->temporary_path, state->directory, state->name);
  if (!kept) {
    remove_temporary(*state);
    tell_user(*state, page::download_failed_message(name));
    return;
  }
  tell_user(*state, page::download_finished_message(kept.value()));
}

void download_started_cb(WebKitWebContext* /*context*/, WebKitDownload* download, gpointer data) {
  auto* state = new DownloadState{static_cast<ApplicationState*>(data), {}, {}, {}, false};
  g_object_set_data_full(G_OBJECT(download), DOWNLOAD_DATA, state, free_download_state);
  g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination_cb), state);
  g_signal_connect(download, "failed", G_CALLBACK(download_failed_cb), state);
  g_signal_connect(download, "finished", G_CALLBACK(download_finished_cb), state);
}

}  // namespace

void install_downloads(WebKitWebContext* context, ApplicationState& app) {
  g_signal_connect(context, "download-started", G_CALLBACK(download_started_cb), &app);
}

}  // namespace shell
