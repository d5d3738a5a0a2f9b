#pragma once

// Inside the shell only: the downloads of the shared web context.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "glib/bytes_owner.h"
#include "glib/object_owner.h"
#include "glib/source_owner.h"
#include "page/automatic_downloads.h"
#include "page/download_burst.h"
#include "page/download_progress.h"

namespace shell {

struct ApplicationState;

// Given the bytes of a document the engine received, once all have come.
using DocumentReceived = std::function<void(glib::BytesOwner bytes)>;

struct InFlightDownload {
  ApplicationState* app;
  glib::ObjectOwner<WebKitDownload> download;
  std::uint64_t id = 0;
  // The origin of the document that started it, and whether the user did.
  std::string site;
  bool user_gesture = false;
  // Waiting for the user's answer about the site's automatic downloads.
  bool held = false;
  std::string suggested;
  // The title of the document window it came from: the name of a file that
  // has none of its own (a PDF the page made).
  std::string document_title;
  std::string directory;
  std::string temporary_path;
  std::string name;
  // Where it came from, to try again.
  std::string uri;
  // Shown in the main window's downloads bar, from the time it has a name.
  bool shown = false;
  page::RateEstimate rate;
  bool failed = false;
  // Cancelled because the user left: nothing to tell.
  bool abandoned = false;
  // Cancelled with the row's button: the row says so, nothing else does.
  bool cancelled = false;
  // Not the user's file but a document a window is to show: it goes to a
  // private file and then to whoever waits for it; no bar, no notice.
  DocumentReceived for_document;
  ~InFlightDownload();
};

struct Downloads {
  std::vector<std::unique_ptr<InFlightDownload>> in_flight;
  std::uint64_t next_id = 1;
  page::AutomaticDownloads automatic;
  // The one open question about a site's automatic downloads.
  GtkWidget* question = nullptr;
  std::string question_site;
  // Results that end close together are told in one notification.
  page::DownloadBurst burst;
  glib::SourceOwner burst_flush;
  std::string burst_first_path;  // where its first result was kept, if it was
  // Progress goes to the bar and the launcher at a modest rate while a
  // shown download runs.
  glib::SourceOwner progress_tick;
  std::optional<double> launcher_fraction;  // as last published; none: hidden
  // Started by the program at the user's word (Ctrl+S, the context menu),
  // until the engine reports them started.
  std::vector<glib::ObjectOwner<WebKitDownload>> for_user;
  // Answers a view hands over as downloads to be shown as documents, until
  // the engine reports them started.
  struct ExpectedDocument {
    WebKitWebView* view;
    std::string uri;
    DocumentReceived received;
  };
  std::vector<ExpectedDocument> documents_expected;
};

// Main thread only; once, before any download can start.
void install_downloads(ApplicationState& app);

// A download the user asked the program for, of `uri` as `view` would
// fetch it: it needs no press of the page's.
void download_for_user(ApplicationState& app, WebKitWebView* view, const std::string& uri);

// A copy of what a window shows, kept among the downloads under `name` as any
// download is: written under a hidden name and then moved to a free one, with
// its row in the bar and its notice when the window is not looked at.
void save_bytes_for_user(ApplicationState& app, GBytes* bytes, const std::string& name);

// The answer for `uri` that `view` is about to hand over as a download
// (webkit_policy_decision_download) is a document to show: its bytes go to
// `received`, not to the user's folder. Nothing comes when it fails.
void expect_document(ApplicationState& app, WebKitWebView* view, const std::string& uri,
                     DocumentReceived received);

// Cancels every download in flight and removes what it wrote.
void abandon_downloads(ApplicationState& app);

}  // namespace shell
