/*
 * Keeps a vertical stack of rows, looked up by download id, and shows itself only while it has
 * some. A removed row leaves the list and the screen at once, but its object waits in a second
 * list until an idle callback frees it. The dismiss button and the bound on ended rows both go
 * through this same removal.
 */
#include "shell/downloads/downloads_bar.h"

#include <algorithm>

#include "page/download_progress.h"

namespace shell {

DownloadsBar::DownloadsBar() {
  bar_ =
      glib::adopt_object(GTK_WIDGET(g_object_ref_sink(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0))));
  gtk_box_pack_start(GTK_BOX(bar_.get()), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE,
                     FALSE, 0);
  rows_box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(bar_.get()), rows_box_, FALSE, FALSE, 0);
  // The children are shown once here, because show_or_hide() later shows only the bar itself.
  gtk_widget_show_all(bar_.get());
  // Shown only with rows, whatever shows the window.
  gtk_widget_set_no_show_all(bar_.get(), TRUE);
  gtk_widget_hide(bar_.get());
}

DownloadsBar::~DownloadsBar() {
  // The rows go before the box that holds their widgets is destroyed.
  rows_.clear();
  removed_.clear();
  gtk_widget_destroy(bar_.get());
}

DownloadRow& DownloadsBar::add(std::uint64_t id, const std::string& name,
                               DownloadRow::Callbacks callbacks) {
  // Replaces any dismiss callback the caller passed.
  callbacks.dismiss = [this, id] { remove(id); };
  auto row = std::make_unique<DownloadRow>(name, std::move(callbacks));
  gtk_box_pack_start(GTK_BOX(rows_box_), row->widget(), FALSE, FALSE, 0);
  DownloadRow& added = *row;
  rows_.emplace_back(id, std::move(row));
  show_or_hide();
  return added;
}

DownloadRow* DownloadsBar::row(std::uint64_t id) {
  for (auto& [row_id, row] : rows_) {
    if (row_id == id) return row.get();
  }
  return nullptr;
}

// Drops at most one row a call, the ended one added first. With a bound of 1 and rows running,
// ended, running, ended, the second goes.
void DownloadsBar::keep_ended_rows_bounded() {
  std::size_t ended_rows = static_cast<std::size_t>(std::count_if(
      rows_.begin(), rows_.end(), [](const auto& entry) { return !entry.second->running(); }));
  if (ended_rows <= page::ENDED_DOWNLOAD_ROWS_KEPT) return;
  auto oldest = std::find_if(rows_.begin(), rows_.end(),
                             [](const auto& entry) { return !entry.second->running(); });
  remove(oldest->first);
}

void DownloadsBar::remove(std::uint64_t id) {
  auto found = std::find_if(rows_.begin(), rows_.end(),
                            [id](const auto& entry) { return entry.first == id; });
  if (found == rows_.end()) return;
  gtk_widget_hide(found->second->widget());
  removed_.push_back(std::move(found->second));
  rows_.erase(found);
  // Further removals before the idle callback runs share it.
  if (!drop_removed_) drop_removed_ = glib::SourceOwner(g_idle_add(drop_removed_cb, this));
  show_or_hide();
}

gboolean DownloadsBar::drop_removed_cb(gpointer data) {
  auto* bar = static_cast<DownloadsBar*>(data);
  // Returning G_SOURCE_REMOVE ends the source, so its owner must let go of the id first.
  bar->drop_removed_.forget();
  bar->removed_.clear();
  return G_SOURCE_REMOVE;
}

void DownloadsBar::show_or_hide() {
  if (rows_.empty()) {
    gtk_widget_hide(bar_.get());
  } else {
    gtk_widget_show(bar_.get());
  }
}

}  // namespace shell
