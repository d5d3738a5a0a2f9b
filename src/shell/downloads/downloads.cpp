// Downloads go to the user's download folder under a hidden temporary name
// and are moved to a free name only once complete, so that nothing partial is
// left behind and no existing file is ever replaced.

#include "shell/downloads/downloads.h"

#include <glib/gstdio.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>

#include "base/user_texts.h"
#include "glib/object_owner.h"
#include "glib/string_owner.h"
#include "page/download_file.h"
#include "page/download_progress.h"
#include "page/navigation_decision.h"
#include "shell/app/application_state.h"
#include "shell/downloads/downloads_bar.h"
#include "shell/downloads/file_handover.h"
#include "shell/view/view_owner.h"

namespace shell {
namespace {

// Turns a null from GLib into nullopt, because a string_view must not be built from a null
// pointer.
std::optional<std::string_view> optional_text(const char* text) {
  if (text == nullptr) return std::nullopt;
  return std::string_view(text);
}

// The first entry that is not secondary and has a window decides. With no such window the answer
// is false, so results are then told by notification.
bool main_window_active(ApplicationState& app) {
  for (const WindowEntry& entry : app.windows) {
    if (!entry.secondary && entry.window != nullptr) {
      return gtk_window_is_active(GTK_WINDOW(entry.window)) != FALSE;
    }
  }
  return false;
}

gboolean burst_flush_cb(gpointer data) {
  auto* app = static_cast<ApplicationState*>(data);
  // GLib removes this source when G_SOURCE_REMOVE is returned, so the owner lets go of it first
  // and will not remove it a second time.
  app->downloads.burst_flush.forget();
  // The buttons are worked out before flush_download_burst() is handed the burst, and the stored
  // path is cleared on the next line, so the next burst starts without it even when no notice is
  // sent.
  std::vector<notify::NoticeAction> actions = page::download_notice_actions(app->downloads.burst);
  std::string path = std::exchange(app->downloads.burst_first_path, "");
  std::optional<notify::NotificationContent> told =
      page::flush_download_burst(app->downloads.burst);
  // Back at the window meanwhile, the user sees the results in its bar.
  if (!told || !app->behaviour.tell_user || main_window_active(*app)) return G_SOURCE_REMOVE;
  // A burst that began with a failure has an empty path, so there is nothing for the buttons to
  // open or show.
  if (path.empty()) actions.clear();
  // The path is captured by copy, as the user may press a button long after this function has
  // returned. A key that matches neither choice does nothing.
  app->behaviour.tell_user(std::move(*told), std::move(actions), [path](const std::string& key) {
    std::optional<page::NoticeChoice> choice = page::download_notice_choice(key);
    if (choice == page::NoticeChoice::Open) open_with_default_application(path);
    if (choice == page::NoticeChoice::ShowInFolder) show_in_folder(path);
  });
  return G_SOURCE_REMOVE;
}

// `path` is where a finished one was kept.
void tell_result(ApplicationState& app, page::DownloadResult result, std::string_view name,
                 const std::string& path) {
  if (main_window_active(app)) return;  // seen in the bar as it ended
  // True from add_download_result() stores this path and starts the timer; on false both stay as
  // they are. If a.pdf gets true and b.pdf then gets false, one timer runs and the notice's
  // buttons act on a.pdf.
  if (page::add_download_result(app.downloads.burst, result, name)) {
    app.downloads.burst_first_path = path;
    app.downloads.burst_flush = glib::SourceOwner(
        g_timeout_add_seconds(page::DOWNLOAD_BURST_SECONDS, burst_flush_cb, &app));
  }
}

void remove_temporary(const InFlightDownload& state) {
  // Empty until a destination is chosen. Without this return the second unlink would aim at a file
  // named ".wkdownload" in the working directory.
  if (state.temporary_path.empty()) return;
  g_unlink(state.temporary_path.c_str());
  // The engine may still hold the bytes under its own working name.
  g_unlink((state.temporary_path + ".wkdownload").c_str());
}

// The bar of the main window; none while it is not open.
DownloadsBar* downloads_bar(ApplicationState& app) {
  for (const WindowEntry& entry : app.windows) {
    if (!entry.secondary && entry.owner != nullptr) return entry.owner->downloads_bar();
  }
  return nullptr;
}

InFlightDownload* find_download(ApplicationState& app, std::uint64_t id);

std::uint64_t announced_length(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  // Zero stands for an unknown length, both before a response exists and when the server announces
  // none.
  return response != nullptr ? webkit_uri_response_get_content_length(response) : 0;
}

void publish_launcher_fraction(ApplicationState& app, std::optional<double> fraction) {
  // Hundredths: finer steps than a dock can draw would only cost signals.
  if (fraction) *fraction = static_cast<double>(static_cast<int>(*fraction * 100)) / 100;
  // Compared after the cut, so that ticks within the same hundredth send nothing.
  if (fraction == app.downloads.launcher_fraction) return;
  app.downloads.launcher_fraction = fraction;
  if (!app.behaviour.show_download_progress) return;
  app.behaviour.show_download_progress(fraction ? notify::LauncherProgress{*fraction, true}
                                                : notify::LauncherProgress{0, false});
}

// Brings the bar's rows and the launcher up to date; true while a shown
// download still runs.
bool show_progress(ApplicationState& app) {
  DownloadsBar* bar = downloads_bar(app);
  std::vector<page::TransferAmount> running;
  // Monotonic microseconds turned into seconds, 2500000 into 2.5, so that a change of the wall
  // clock cannot distort the rate.
  const double now = static_cast<double>(g_get_monotonic_time()) / G_USEC_PER_SEC;
  for (const std::unique_ptr<InFlightDownload>& state : app.downloads.in_flight) {
    // Documents being fetched and downloads still waiting for an answer are not shown, and count
    // neither for the launcher nor as running.
    if (!state->shown) continue;
    page::TransferAmount amount{webkit_download_get_received_data_length(state->download.get()),
                                announced_length(state->download.get())};
    running.push_back(amount);
    page::observe_rate(state->rate, amount.received, now);
    DownloadRow* row = bar != nullptr ? bar->row(state->id) : nullptr;
    if (row == nullptr) continue;
    row->show_progress(
        amount.received, amount.total,
        page::seconds_left(amount.received, amount.total, state->rate.bytes_per_second));
  }
  publish_launcher_fraction(app, page::overall_fraction(running));
  return !running.empty();
}

gboolean progress_tick_cb(gpointer data) {
  auto* app = static_cast<ApplicationState*>(data);
  if (show_progress(*app)) return G_SOURCE_CONTINUE;
  // No shown download is left. Letting go of the source here leaves progress_tick empty, which is
  // what show_in_bar() tests before it starts a new timer.
  app->downloads.progress_tick.forget();
  return G_SOURCE_REMOVE;
}

void cancel_by_user(ApplicationState& app, std::uint64_t id) {
  InFlightDownload* state = find_download(app, id);
  if (state == nullptr) return;
  // Set before the cancel, so that settle() finds it whenever the end is signalled and shows a
  // cancelled row instead of a failure.
  state->cancelled = true;
  webkit_download_cancel(state->download.get());
}

// The same address again, as a new download.
void retry(ApplicationState& app, std::uint64_t id, const std::string& uri) {
  if (uri.empty()) return;
  if (DownloadsBar* bar = downloads_bar(app)) bar->remove(id);
  // The download-started handler keeps its own reference.
  glib::adopt_object(webkit_web_context_download_uri(app.web_context, uri.c_str()));
}

void show_in_bar(ApplicationState& app, InFlightDownload& state) {
  state.shown = true;
  if (DownloadsBar* bar = downloads_bar(app)) {
    // The row can outlive its download's entry, so the callbacks hold an id, looked up when the
    // user cancels, and a copy of the address rather than a pointer to state.
    std::uint64_t id = state.id;
    std::string uri = state.uri;
    ApplicationState* shared = &app;
    bar->add(id, state.name,
             DownloadRow::Callbacks{
                 .cancel = [shared, id] { cancel_by_user(*shared, id); },
                 .retry = [shared, id, uri] { retry(*shared, id, uri); },
                 .dismiss = nullptr,
             });
  }
  // Fills the row at once instead of after the first tick. One timer serves all downloads, so the
  // next lines start it only when none is running.
  show_progress(app);
  if (!app.downloads.progress_tick) {
    app.downloads.progress_tick = glib::SourceOwner(
        g_timeout_add(page::DOWNLOAD_PROGRESS_INTERVAL_MS, progress_tick_cb, &app));
  }
}

// How the download's row ends.
void show_end(ApplicationState& app, const InFlightDownload& state, page::DownloadRowState end,
              const std::string& kept_name) {
  DownloadsBar* bar = downloads_bar(app);
  DownloadRow* row = bar != nullptr && state.shown ? bar->row(state.id) : nullptr;
  if (row == nullptr) return;
  if (end == page::DownloadRowState::Finished) {
    row->show_finished(state.directory + "/" + kept_name, kept_name,
                       webkit_download_get_received_data_length(state.download.get()));
  } else {
    row->show_ended(end);
  }
  bar->keep_ended_rows_bounded();
}

// The user's download folder, made where it is missing; none when there is
// no such folder to be had.
std::optional<std::string> made_download_folder() {
  std::optional<std::string> directory =
      page::download_directory(optional_text(g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)),
                               optional_text(g_get_home_dir()));
  // Missing parent folders are created too, and a folder that exists counts as success. 0755 lets
  // others read and enter, but only the user write.
  if (!directory || g_mkdir_with_parents(directory->c_str(), 0755) != 0) return std::nullopt;
  return directory;
}

// A hidden name of ours in `directory`, for a download of this process.
std::string temporary_path_in(const std::string& directory) {
  // Two 32-bit draws joined into 64 bits: 1 as the high half and 2 as the low give 4294967298.
  // With the process id this makes it unlikely that two downloads share a temporary name.
  std::uint64_t random = (std::uint64_t{g_random_int()} << 32) | g_random_int();
  return directory + "/" + page::temporary_download_name(static_cast<long>(getpid()), random);
}

// The engine writes the download to its temporary path; false when it was
// cancelled instead, for want of an address for that path.
bool write_to_temporary(InFlightDownload& state) {
  glib::StringOwner uri(g_filename_to_uri(state.temporary_path.c_str(), nullptr, nullptr));
  // Cancelling still ends in download_finished_cb, so the entry is settled and erased there.
  if (!uri) {
    webkit_download_cancel(state.download.get());
    return false;
  }
  // WebKit then fails a download whose destination already exists instead of writing over the
  // file.
  webkit_download_set_allow_overwrite(state.download.get(), FALSE);
  webkit_download_set_destination(state.download.get(), uri.get());
  return true;
}

// A document to show goes to a file of the user's alone, outside the folder
// the user sees.
void choose_private_destination(InFlightDownload& state) {
  // state.directory and state.name stay empty and no row is added; settle() reads the file back
  // and removes it.
  state.temporary_path = temporary_path_in(g_get_user_runtime_dir());
  write_to_temporary(state);
}

// Where it goes: a hidden temporary name in the download folder.
void choose_destination(InFlightDownload& state) {
  state.held = false;
  state.name = page::safe_download_name(state.suggested);
  std::optional<std::string> directory = made_download_folder();
  if (!directory) {
    // Cancelled without the user's mark, so settle() takes the failure path, where the empty
    // directory alone would lead as well.
    webkit_download_cancel(state.download.get());
    return;
  }
  state.directory = *directory;
  state.temporary_path = temporary_path_in(*directory);
  if (write_to_temporary(state)) show_in_bar(*state.app, state);
}

// Refused without a word: the page asked, the user did not.
void refuse(InFlightDownload& state) {
  state.held = false;
  // With this mark settle() cleans up without a row or a notice.
  state.abandoned = true;
  webkit_download_cancel(state.download.get());
}

// Null once the download has ended and its entry is erased, which is why ids and not pointers are
// kept for later use.
InFlightDownload* find_download(ApplicationState& app, std::uint64_t id) {
  for (const std::unique_ptr<InFlightDownload>& state : app.downloads.in_flight) {
    if (state->id == id) return state.get();
  }
  return nullptr;
}

void carry_out_answer(ApplicationState& app, bool allowed) {
  std::string site = std::exchange(app.downloads.question_site, "");
  // One answer can settle several held downloads, each with its own verdict; anything but Proceed
  // is refused.
  for (const page::HeldDownload& held :
       page::answer_downloads_question(app.downloads.automatic, site, allowed)) {
    InFlightDownload* state = find_download(app, held.download);
    if (state == nullptr || !state->held) continue;  // it ended meanwhile
    if (held.verdict == page::DownloadVerdict::Proceed) {
      choose_destination(*state);
    } else {
      refuse(*state);
    }
  }
}

void question_answered_cb(GtkDialog* dialog, gint response, gpointer data) {
  auto* app = static_cast<ApplicationState*>(data);
  app->downloads.question = nullptr;
  // The "destroy" handler must be gone before the dialog is destroyed; otherwise
  // question_destroyed_cb would carry out a refusal ahead of the user's answer.
  g_signal_handlers_disconnect_by_data(dialog, app);
  gtk_widget_destroy(GTK_WIDGET(dialog));
  // Closing the dialog also sends a response, but not ACCEPT, and so refuses like the block
  // button.
  carry_out_answer(*app, response == GTK_RESPONSE_ACCEPT);
}

// Gone with its window, unanswered: a refusal.
void question_destroyed_cb(GtkWidget* /*dialog*/, gpointer data) {
  auto* app = static_cast<ApplicationState*>(data);
  app->downloads.question = nullptr;
  carry_out_answer(*app, false);
}

void ask_about_site(ApplicationState& app, WebKitDownload* download, const std::string& site) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  GtkWidget* top = view != nullptr ? gtk_widget_get_toplevel(GTK_WIDGET(view)) : nullptr;
  GtkWindow* parent = top != nullptr && GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
  std::string question = texts::several_downloads_question(site);
  // The text goes through "%s" because it is built from the site, and a percent sign in it would
  // otherwise be read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", question.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                           texts::SEVERAL_DOWNLOADS_DETAIL.data());
  gtk_dialog_add_button(GTK_DIALOG(dialog), texts::BLOCK_BUTTON.data(), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), texts::ALLOW_BUTTON.data(), GTK_RESPONSE_ACCEPT);
  // Enter refuses unless the user moves to the allow button.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  gtk_window_set_title(GTK_WINDOW(dialog), app.configuration->identity.product_name.c_str());
  app.downloads.question = dialog;
  app.downloads.question_site = site;
  // A response settles the question by its answer, a dialog destroyed with its parent window by
  // refusal. Nothing blocks here; the download stays held meanwhile.
  g_signal_connect(dialog, "response", G_CALLBACK(question_answered_cb), &app);
  g_signal_connect(dialog, "destroy", G_CALLBACK(question_destroyed_cb), &app);
  gtk_widget_show(dialog);
}

// A page may start one download by itself; for more, the user is asked once.
gboolean decide_destination_cb(WebKitDownload* download, gchar* suggested, gpointer data) {
  auto* state = static_cast<InFlightDownload*>(data);
  // A document skips the question about several downloads and gets no row in the bar.
  if (state->for_document) {
    choose_private_destination(*state);
    return TRUE;
  }
  state->suggested = suggested != nullptr ? suggested : "";
  if (state->suggested.empty()) state->suggested = page::document_file_name(state->document_title);
  ApplicationState& app = *state->app;
  switch (
      page::decide_download(app.downloads.automatic, state->site, state->user_gesture, state->id)) {
    case page::DownloadVerdict::Proceed:
      choose_destination(*state);
      break;
    case page::DownloadVerdict::Ask:
      // No destination is set yet; returning TRUE tells WebKit that one will come later, and the
      // download waits until choose_destination() or refuse() deals with it.
      state->held = true;
      ask_about_site(app, download, state->site);
      break;
    case page::DownloadVerdict::Hold:
      // Waits like the case above but opens no dialog; carry_out_answer() finds it by its id.
      state->held = true;
      break;
    case page::DownloadVerdict::Refuse:
      refuse(*state);
      break;
  }
  return TRUE;
}

void download_failed_cb(WebKitDownload* /*download*/, GError* /*error*/, gpointer data) {
  static_cast<InFlightDownload*>(data)->failed = true;
}

bool body_complete(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  if (response == nullptr) return false;
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  const char* encoding =
      headers != nullptr ? soup_message_headers_get_one(headers, "Content-Encoding") : nullptr;
  // An encoded body, gzip for one, may be counted after decoding while the announced length counts
  // encoded bytes. The flag tells page::download_complete that the two need not agree; without the
  // header, or with "identity", it is false.
  bool recoded = encoding != nullptr && g_ascii_strcasecmp(encoding, "identity") != 0;
  return page::download_complete(webkit_download_get_received_data_length(download),
                                 webkit_uri_response_get_content_length(response), recoded);
}

// What became of a download that ended, for the user.
void settle(InFlightDownload& state) {
  std::string name = state.name.empty() ? page::safe_download_name("") : state.name;
  ApplicationState& app = *state.app;
  // The order of these cases matters. Cancelling makes WebKit report a failure too, so the
  // abandoned and cancelled marks are tested before failed is taken at its word; otherwise a
  // download the user stopped would be told as a failed one.
  if (state.abandoned) {
    remove_temporary(state);
    return;
  }
  if (state.for_document) {
    gchar* contents = nullptr;
    gsize length = 0;
    bool read = !state.failed && !state.cancelled && body_complete(state.download.get()) &&
                g_file_get_contents(state.temporary_path.c_str(), &contents, &length, nullptr);
    remove_temporary(state);
    // g_bytes_new_take() takes over the buffer, so it is not freed here. The receiver is called
    // only with a complete body and hears nothing of a failure or a cancel.
    if (read) state.for_document(glib::BytesOwner(g_bytes_new_take(contents, length)));
    return;
  }
  if (state.cancelled) {
    remove_temporary(state);
    show_end(app, state, page::DownloadRowState::Cancelled, name);
    return;
  }
  // Begins as an error, so that a failed, unplaced or incomplete download falls into the failure
  // branch without keep_download() being called.
  base::Result<std::string> kept = base::Error{"incomplete"};
  if (!state.failed && !state.directory.empty() && body_complete(state.download.get())) {
    kept = page::keep_download(state.temporary_path, state.directory, state.name);
  }
  if (!kept) {
    remove_temporary(state);
    show_end(app, state, page::DownloadRowState::Failed, name);
    tell_result(app, page::DownloadResult::Failed, name, "");
    return;
  }
  // The name actually given can differ from state.name when that one was taken, so the row, the
  // notice and the path use the kept one.
  show_end(app, state, page::DownloadRowState::Finished, kept.value());
  tell_result(app, page::DownloadResult::Finished, kept.value(),
              state.directory + "/" + kept.value());
}

// Emitted after "failed" too: the one place where a download ends.
void download_finished_cb(WebKitDownload* download, gpointer data) {
  auto* state = static_cast<InFlightDownload*>(data);
  // Taken first, because the erase destroys the entry behind state while show_progress() still
  // needs app.
  ApplicationState& app = *state->app;
  settle(*state);
  std::erase_if(app.downloads.in_flight, [&](const std::unique_ptr<InFlightDownload>& entry) {
    return entry->download.get() == download;
  });
  // The launcher drops the progress at once when the last one ends.
  show_progress(app);
}

void download_started_cb(WebKitWebContext* /*context*/, WebKitDownload* download, gpointer data) {
  auto* app = static_cast<ApplicationState*>(data);
  auto state = std::make_unique<InFlightDownload>();
  state->app = app;
  state->download = glib::take_object(download);
  state->id = app->downloads.next_id++;
  if (WebKitURIRequest* request = webkit_download_get_request(download)) {
    state->uri = webkit_uri_request_get_uri(request);
  }
  // A download with no view is one the program itself started for the user.
  state->user_gesture = true;
  // Removing the match tells whether download_for_user() started this one and drops the reference
  // that list held; state->download keeps the object alive.
  bool for_user = std::erase_if(app->downloads.for_user,
                                [&](const auto& started) { return started.get() == download; }) > 0;
  WebKitWebView* from = webkit_download_get_web_view(download);
  std::vector<Downloads::ExpectedDocument>& expected = app->downloads.documents_expected;
  // Matched by view and address, the two things expect_document() records. The entry is used up,
  // so the same address fetched again without a new request counts as an ordinary download.
  auto document = std::find_if(expected.begin(), expected.end(), [&](const auto& entry) {
    return entry.view == from && entry.uri == state->uri;
  });
  if (document != expected.end()) {
    state->for_document = std::move(document->received);
    expected.erase(document);
  }
  // For a document the view is left out, so that no press is used up and no site is credited.
  WebKitWebView* view = state->for_document ? nullptr : webkit_download_get_web_view(download);
  if (view != nullptr) {
    if (ViewOwner* owner = owner_of_view(*app, view)) {
      // Credited to the document that asked, as its referrer names it; else
      // to where the file comes from, else to the page shown.
      std::optional<std::string> asker;
      if (WebKitURIRequest* request = webkit_download_get_request(download)) {
        asker = asker_of(request);
      }
      state->site = asker.value_or(
          page::web_origin(state->uri)
              .value_or(page::web_origin(owner->committed_uri().value_or("")).value_or("")));
      // For a download started through download_for_user(), the short circuit leaves the recorded
      // press untouched.
      state->user_gesture = for_user || owner->take_press_of(asker);
      state->document_title = owner->document_title();
    }
  }
  g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination_cb), state.get());
  g_signal_connect(download, "failed", G_CALLBACK(download_failed_cb), state.get());
  g_signal_connect(download, "finished", G_CALLBACK(download_finished_cb), state.get());
  // The handlers above hold the raw pointer, which stays valid because moving the unique_ptr does
  // not move the object.
  app->downloads.in_flight.push_back(std::move(state));
}

}  // namespace

InFlightDownload::~InFlightDownload() {
  // The engine may hold the download longer than this entry lives; a later signal must not find it
  // as its data.
  g_signal_handlers_disconnect_by_data(download.get(), this);
}

void install_downloads(ApplicationState& app) {
  g_signal_connect(app.web_context, "download-started", G_CALLBACK(download_started_cb), &app);
}

void download_for_user(ApplicationState& app, WebKitWebView* view, const std::string& uri) {
  // The context keeps the download running; the reference handed back is ours.
  app.downloads.for_user.push_back(
      glib::adopt_object(webkit_web_view_download_uri(view, uri.c_str())));
}

void save_bytes_for_user(ApplicationState& app, GBytes* bytes, const std::string& name) {
  // Drawn from the same counter as the engine's downloads, so that row ids in the bar stay
  // distinct.
  std::uint64_t id = app.downloads.next_id++;
  std::string safe = page::safe_download_name(name);
  gsize length = 0;
  const auto* data = static_cast<const gchar*>(g_bytes_get_data(bytes, &length));
  std::optional<std::string> directory = made_download_folder();
  base::Result<std::string> kept = base::Error{"no download folder"};
  if (directory) {
    std::string temporary = temporary_path_in(*directory);
    // g_bytes_get_data() gives null for empty bytes, so "" is passed and an empty file results. An
    // error in writing or in keeping leaves kept as an error, and the temporary copy is then
    // removed.
    kept = g_file_set_contents(temporary.c_str(), data != nullptr ? data : "",
                               static_cast<gssize>(length), nullptr)
               ? page::keep_download(temporary, *directory, safe)
               : base::Result<std::string>(base::Error{"cannot write the copy"});
    if (!kept) g_unlink(temporary.c_str());
  }
  if (!kept) {
    tell_result(app, page::DownloadResult::Failed, safe, "");
    return;
  }
  std::string path = *directory + "/" + kept.value();
  if (DownloadsBar* bar = downloads_bar(app)) {
    // The row is finished from the start, with no transfer to cancel or repeat, so no callbacks
    // are given.
    bar->add(id, kept.value(), DownloadRow::Callbacks{}).show_finished(path, kept.value(), length);
    bar->keep_ended_rows_bounded();
  }
  tell_result(app, page::DownloadResult::Finished, kept.value(), path);
}

void expect_document(ApplicationState& app, WebKitWebView* view, const std::string& uri,
                     DocumentReceived received) {
  // One that never started (the view went first) is forgotten in time.
  constexpr std::size_t MOST_EXPECTED = 4;
  std::vector<Downloads::ExpectedDocument>& expected = app.downloads.documents_expected;
  // With four waiting the oldest goes: a fifth request pushes out the first, whose download would
  // then be treated as an ordinary one.
  if (expected.size() == MOST_EXPECTED) expected.erase(expected.begin());
  expected.push_back({view, uri, std::move(received)});
}

void abandon_downloads(ApplicationState& app) {
  app.downloads.for_user.clear();
  app.downloads.documents_expected.clear();
  // The timer stops before the entries go, so the launcher's progress is withdrawn here and not
  // left to a tick.
  app.downloads.progress_tick.reset();
  publish_launcher_fraction(app, std::nullopt);
  // Settled here, not when the engine reports back: the process may end first.
  std::vector<std::unique_ptr<InFlightDownload>> leaving = std::move(app.downloads.in_flight);
  app.downloads.in_flight.clear();
  for (const std::unique_ptr<InFlightDownload>& state : leaving) {
    state->abandoned = true;
    // Without this the cancel below would lead download_finished_cb to settle an entry that this
    // loop already owns and cleans up.
    g_signal_handlers_disconnect_by_data(state->download.get(), state.get());
    webkit_download_cancel(state->download.get());
    remove_temporary(*state);
  }
}

}  // namespace shell
