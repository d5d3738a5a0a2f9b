#pragma once

// Inside the shell only: one download in the downloads bar.

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "glib/object_owner.h"
#include "page/download_progress.h"

namespace shell {

// A row shows one download's name, its progress while it runs, and the
// buttons its state offers (page::download_row_actions). It opens and shows
// the finished file itself; cancelling, retrying and dismissing are the
// owner's, through the callbacks. Main thread only.
class DownloadRow {
 public:
  struct Callbacks {
    std::function<void()> cancel;
    std::function<void()> retry;
    std::function<void()> dismiss;
  };

  DownloadRow(const std::string& name, Callbacks callbacks);
  ~DownloadRow();
  DownloadRow(const DownloadRow&) = delete;
  DownloadRow& operator=(const DownloadRow&) = delete;

  GtkWidget* widget() const { return row_.get(); }
  bool running() const { return state_ == page::DownloadRowState::Running; }

  // While it runs; `total` 0 when the size is unknown (the bar then pulses).
  void show_progress(std::uint64_t received, std::uint64_t total,
                     std::optional<std::uint64_t> left);
  // Kept under `name` at `path`.
  void show_finished(const std::string& path, const std::string& name, std::uint64_t size);
  // Failed or cancelled.
  void show_ended(page::DownloadRowState state);

 private:
  void offer(page::DownloadRowState state);
  static void cancel_clicked_cb(GtkButton*, gpointer);
  static void open_clicked_cb(GtkButton*, gpointer);
  static void show_clicked_cb(GtkButton*, gpointer);
  static void retry_clicked_cb(GtkButton*, gpointer);
  static void dismiss_clicked_cb(GtkButton*, gpointer);

  Callbacks callbacks_;
  page::DownloadRowState state_ = page::DownloadRowState::Running;
  std::string path_;  // once finished
  // Held, so that a row outliving its window's widgets touches nothing freed.
  glib::ObjectOwner<GtkWidget> row_;
  GtkWidget* name_;
  GtkWidget* bar_;
  GtkWidget* detail_;
  GtkWidget* cancel_;
  GtkWidget* open_;
  GtkWidget* show_;
  GtkWidget* retry_;
  GtkWidget* dismiss_;
};

}  // namespace shell
