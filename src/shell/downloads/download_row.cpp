/*
 * Lays out one download as a row of GTK widgets and switches it between running and ended. The
 * constructor creates the buttons up front, and offer() hides or shows them to suit the current
 * state, so no widget is added or removed later. Progress reports change the bar and the detail
 * text; an end sets the texts first and calls offer() last. Clicks arrive in static handlers that
 * carry the row as their data: opening and showing act on the stored path, the others go to the
 * owner's callbacks.
 */
#include "shell/downloads/download_row.h"

#include "base/user_texts.h"
#include "shell/downloads/file_handover.h"

namespace shell {
namespace {

// Fixed sizes, so that a row's buttons sit where the layout says whatever the
// name: from the right end, the dismiss button, then "Mostrar en la carpeta"
// (or "Reintentar", or "Cancelar"), then "Abrir".
constexpr int ROW_HEIGHT = 44;
// Counted from the right end, 6 of margin, 32 of dismiss button and 6 of spacing put the wide
// button's right edge at 44; its 200 and 6 more put the right edge of the "Abrir" button at 250.
constexpr int ROW_MARGIN = 6;
constexpr int BUTTON_SPACING = 6;
constexpr int BUTTON_HEIGHT = 32;
constexpr int DISMISS_WIDTH = 32;
constexpr int WIDE_BUTTON_WIDTH = 200;
constexpr int BUTTON_WIDTH = 100;
constexpr int PROGRESS_WIDTH = 240;

GtkWidget* text_button(std::string_view text, int width) {
  GtkWidget* button = gtk_button_new_with_label(std::string(text).c_str());
  gtk_widget_set_size_request(button, width, BUTTON_HEIGHT);
  gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
  // Keeps a gtk_widget_show_all() on the row or a parent from revealing a button that offer() has
  // hidden.
  gtk_widget_set_no_show_all(button, TRUE);
  return button;
}

void show_if(GtkWidget* widget, bool shown) {
  if (shown) {
    gtk_widget_show(widget);
  } else {
    gtk_widget_hide(widget);
  }
}

}  // namespace

DownloadRow::DownloadRow(const std::string& name, Callbacks callbacks)
    : callbacks_(std::move(callbacks)) {
  // New widgets carry a floating reference; sinking it gives row_ a real one, independent of the
  // container the row is later put in.
  row_ = glib::adopt_object(
      GTK_WIDGET(g_object_ref_sink(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, BUTTON_SPACING))));
  GtkWidget* row = row_.get();
  gtk_widget_set_size_request(row, -1, ROW_HEIGHT);
  gtk_widget_set_margin_start(row, ROW_MARGIN);
  gtk_widget_set_margin_end(row, ROW_MARGIN);

  name_ = gtk_label_new(name.c_str());
  // A long name is shortened in the middle, which leaves its extension readable, and the label
  // takes just the width the other widgets leave.
  gtk_label_set_ellipsize(GTK_LABEL(name_), PANGO_ELLIPSIZE_MIDDLE);
  gtk_label_set_xalign(GTK_LABEL(name_), 0);
  gtk_widget_set_hexpand(name_, TRUE);
  gtk_box_pack_start(GTK_BOX(row), name_, TRUE, TRUE, 0);

  GtkWidget* progress = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_valign(progress, GTK_ALIGN_CENTER);
  gtk_widget_set_size_request(progress, PROGRESS_WIDTH, -1);
  bar_ = gtk_progress_bar_new();
  gtk_widget_set_no_show_all(bar_, TRUE);
  gtk_widget_show(bar_);
  gtk_progress_bar_set_pulse_step(GTK_PROGRESS_BAR(bar_), 0.1);
  detail_ = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(detail_), 0);
  gtk_box_pack_start(GTK_BOX(progress), bar_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(progress), detail_, FALSE, FALSE, 0);

  dismiss_ = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_tooltip_text(dismiss_, texts::DOWNLOAD_DISMISS_TOOLTIP.data());
  gtk_button_set_relief(GTK_BUTTON(dismiss_), GTK_RELIEF_NONE);
  gtk_widget_set_size_request(dismiss_, DISMISS_WIDTH, BUTTON_HEIGHT);
  gtk_widget_set_valign(dismiss_, GTK_ALIGN_CENTER);
  gtk_widget_set_no_show_all(dismiss_, TRUE);
  show_ = text_button(texts::DOWNLOAD_SHOW_BUTTON, WIDE_BUTTON_WIDTH);
  retry_ = text_button(texts::RETRY_BUTTON, WIDE_BUTTON_WIDTH);
  cancel_ = text_button(texts::DOWNLOAD_CANCEL_BUTTON, WIDE_BUTTON_WIDTH);
  open_ = text_button(texts::DOWNLOAD_OPEN_BUTTON, BUTTON_WIDTH);
  // Children packed from the end line up from the right in this order, so dismiss_ comes rightmost
  // and the progress column, packed after the loop, sits left of the buttons. A hidden child takes
  // neither width nor spacing.
  for (GtkWidget* button : {dismiss_, show_, retry_, cancel_, open_}) {
    gtk_box_pack_end(GTK_BOX(row), button, FALSE, FALSE, 0);
  }
  gtk_box_pack_end(GTK_BOX(row), progress, FALSE, FALSE, 0);

  g_signal_connect(cancel_, "clicked", G_CALLBACK(cancel_clicked_cb), this);
  g_signal_connect(open_, "clicked", G_CALLBACK(open_clicked_cb), this);
  g_signal_connect(show_, "clicked", G_CALLBACK(show_clicked_cb), this);
  g_signal_connect(retry_, "clicked", G_CALLBACK(retry_clicked_cb), this);
  g_signal_connect(dismiss_, "clicked", G_CALLBACK(dismiss_clicked_cb), this);
  // Picks the buttons before show_all, which skips widgets marked no_show_all and so leaves this
  // choice as it is.
  offer(page::DownloadRowState::Running);
  gtk_widget_show_all(row);
}

DownloadRow::~DownloadRow() {
  for (GtkWidget* button : {cancel_, open_, show_, retry_, dismiss_}) {
    g_signal_handlers_disconnect_by_data(button, this);
  }
  // Takes the row out of its container, which releasing row_ alone would not do while the
  // container holds a reference.
  gtk_widget_destroy(row_.get());
}

void DownloadRow::offer(page::DownloadRowState state) {
  state_ = state;
  page::DownloadRowActions actions = page::download_row_actions(state);
  show_if(cancel_, actions.cancel);
  show_if(open_, actions.open);
  show_if(show_, actions.show_in_folder);
  show_if(retry_, actions.retry);
  show_if(dismiss_, actions.dismiss);
  show_if(bar_, state == page::DownloadRowState::Running);
}

void DownloadRow::show_progress(std::uint64_t received, std::uint64_t total,
                                std::optional<std::uint64_t> left) {
  // Without a fraction, as when the total is unknown, each call moves the bar's block by the pulse
  // step of 0.1 instead.
  if (std::optional<double> fraction = page::download_fraction(received, total)) {
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar_), *fraction);
  } else {
    gtk_progress_bar_pulse(GTK_PROGRESS_BAR(bar_));
  }
  gtk_label_set_text(GTK_LABEL(detail_),
                     page::download_progress_text(received, total, left).c_str());
}

void DownloadRow::show_finished(const std::string& path, const std::string& name,
                                std::uint64_t size) {
  // Set before offer() reveals the buttons whose handlers read it.
  path_ = path;
  gtk_label_set_text(GTK_LABEL(name_), name.c_str());
  gtk_label_set_text(GTK_LABEL(detail_),
                     page::download_outcome_text(page::DownloadRowState::Finished, size).c_str());
  offer(page::DownloadRowState::Finished);
}

void DownloadRow::show_ended(page::DownloadRowState state) {
  gtk_label_set_text(GTK_LABEL(detail_), page::download_outcome_text(state, 0).c_str());
  offer(state);
}

void DownloadRow::cancel_clicked_cb(GtkButton* /*button*/, gpointer data) {
  // An empty std::function throws when called, so a callback must be set for any of these buttons
  // the row can show.
  static_cast<DownloadRow*>(data)->callbacks_.cancel();
}

void DownloadRow::open_clicked_cb(GtkButton* /*button*/, gpointer data) {
  open_with_default_application(static_cast<DownloadRow*>(data)->path_);
}

void DownloadRow::show_clicked_cb(GtkButton* /*button*/, gpointer data) {
  show_in_folder(static_cast<DownloadRow*>(data)->path_);
}

void DownloadRow::retry_clicked_cb(GtkButton* /*button*/, gpointer data) {
  static_cast<DownloadRow*>(data)->callbacks_.retry();
}

void DownloadRow::dismiss_clicked_cb(GtkButton* /*button*/, gpointer data) {
  static_cast<DownloadRow*>(data)->callbacks_.dismiss();
}

}  // namespace shell
