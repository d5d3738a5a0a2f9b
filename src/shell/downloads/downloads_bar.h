#pragma once

// Inside the shell only: the downloads bar at the foot of the main window.

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "glib/object_owner.h"
#include "glib/source_owner.h"
#include "shell/downloads/download_row.h"

namespace shell {

// The rows of the downloads, running ones and ended ones, one below the
// other, newest at the foot. Hidden, and taking no room, while it has none.
// Ended rows stay until dismissed; beyond page::ENDED_DOWNLOAD_ROWS_KEPT the
// oldest ended one goes. Main thread only.
class DownloadsBar {
 public:
  DownloadsBar();
  ~DownloadsBar();
  DownloadsBar(const DownloadsBar&) = delete;
  DownloadsBar& operator=(const DownloadsBar&) = delete;

  GtkWidget* widget() const { return bar_.get(); }

  // A new row for the download `id`; its dismiss button removes it.
  DownloadRow& add(std::uint64_t id, const std::string& name, DownloadRow::Callbacks callbacks);
  // Null once dismissed.
  DownloadRow* row(std::uint64_t id);
  // After a download ended: the oldest ended rows make room for newer ones.
  void keep_ended_rows_bounded();
  void remove(std::uint64_t id);

 private:
  void show_or_hide();
  static gboolean drop_removed_cb(gpointer);

  glib::ObjectOwner<GtkWidget> bar_;
  GtkWidget* rows_box_;
  std::vector<std::pair<std::uint64_t, std::unique_ptr<DownloadRow>>> rows_;
  // Removed from within their own button's click: freed once it returned.
  std::vector<std::unique_ptr<DownloadRow>> removed_;
  glib::SourceOwner drop_removed_;
};

}  // namespace shell
