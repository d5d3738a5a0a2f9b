// Find in page: a search bar above the view that searches as the user types,
// ignoring case and wrapping at the end, and tells which match of how many is
// selected.

#include <optional>
#include <string>

#include "base/user_texts.h"
#include "shell/view_owner.h"

namespace shell {
namespace {

constexpr auto FIND_OPTIONS =
    WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

GtkWidget* step_button(const char* icon, std::string_view tooltip, GCallback clicked,
                       ViewOwner* owner) {
  GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_tooltip_text(button, tooltip.data());
  gtk_widget_set_focus_on_click(button, FALSE);
  g_signal_connect(button, "clicked", clicked, owner);
  return button;
}

}  // namespace

GtkWidget* ViewOwner::build_find_bar() {
  find_entry_ = gtk_search_entry_new();
  gtk_entry_set_placeholder_text(GTK_ENTRY(find_entry_), texts::FIND_PLACEHOLDER.data());
  gtk_entry_set_width_chars(GTK_ENTRY(find_entry_), 30);
  find_label_ = gtk_label_new("");
  gtk_widget_set_margin_start(find_label_, 6);
  gtk_widget_set_margin_end(find_label_, 6);

  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(row), find_entry_, FALSE, FALSE, 0);
  GtkWidget* steps = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(steps), GTK_STYLE_CLASS_LINKED);
  gtk_box_pack_start(GTK_BOX(steps),
                     step_button("go-up-symbolic", texts::FIND_PREVIOUS_TOOLTIP,
                                 G_CALLBACK(find_previous_clicked_cb), this),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(steps),
                     step_button("go-down-symbolic", texts::FIND_NEXT_TOOLTIP,
                                 G_CALLBACK(find_next_clicked_cb), this),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), steps, FALSE, FALSE, 6);
  gtk_box_pack_start(GTK_BOX(row), find_label_, FALSE, FALSE, 0);

  find_bar_ = gtk_search_bar_new();
  gtk_search_bar_set_show_close_button(GTK_SEARCH_BAR(find_bar_), TRUE);
  gtk_container_add(GTK_CONTAINER(find_bar_), row);
  gtk_search_bar_connect_entry(GTK_SEARCH_BAR(find_bar_), GTK_ENTRY(find_entry_));
  g_signal_connect(find_entry_, "search-changed", G_CALLBACK(find_changed_cb), this);
  g_signal_connect(find_bar_, "notify::search-mode-enabled", G_CALLBACK(find_mode_cb), this);
  return find_bar_;
}

void ViewOwner::open_find_bar() {
  gtk_search_bar_set_search_mode(GTK_SEARCH_BAR(find_bar_), TRUE);
  gtk_widget_grab_focus(find_entry_);
  // Typing replaces the last search, as in browsers.
  gtk_editable_select_region(GTK_EDITABLE(find_entry_), 0, -1);
}

void ViewOwner::close_find_bar() {
  gtk_search_bar_set_search_mode(GTK_SEARCH_BAR(find_bar_), FALSE);
}

// However the bar closes (Escape, its close button, a command): the
// highlighting goes and the keys go back to the page.
void ViewOwner::find_mode_cb(GObject* /*bar*/, GParamSpec* /*property*/, gpointer data) {
  auto* owner = static_cast<ViewOwner*>(data);
  if (gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(owner->find_bar_))) return;
  webkit_find_controller_search_finish(webkit_web_view_get_find_controller(owner->view_));
  gtk_widget_grab_focus(GTK_WIDGET(owner->view_));
}

void ViewOwner::find_previous_clicked_cb(GtkButton* /*button*/, gpointer data) {
  static_cast<ViewOwner*>(data)->find(page::FindRequest::Previous);
}

void ViewOwner::find_next_clicked_cb(GtkButton* /*button*/, gpointer data) {
  static_cast<ViewOwner*>(data)->find(page::FindRequest::Next);
}

void ViewOwner::find_changed_cb(GtkSearchEntry* /*entry*/, gpointer data) {
  static_cast<ViewOwner*>(data)->find(page::FindRequest::Search);
}

void ViewOwner::find(page::FindRequest request) {
  WebKitFindController* finder = webkit_web_view_get_find_controller(view_);
  bool bar_open = gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(find_bar_));
  if (request == page::FindRequest::Search) {
    std::string text = gtk_entry_get_text(GTK_ENTRY(find_entry_));
    // The bar empties its entry as it closes: F3 still goes on with the
    // last search then.
    if (text.empty() && !bar_open) return;
    find_text_ = text;
  }
  if (find_text_.empty()) {
    // Nothing to look for yet: the bar is where to type it.
    if (request != page::FindRequest::Search) {
      open_find_bar();
      return;
    }
    webkit_find_controller_search_finish(finder);
    find_pending_.clear();
    find_matches_ = {};
    gtk_label_set_text(GTK_LABEL(find_label_), "");
    return;
  }
  find_pending_.push_back(request);
  if (request == page::FindRequest::Search) {
    webkit_find_controller_search(finder, find_text_.c_str(), FIND_OPTIONS, page::FIND_MATCH_LIMIT);
  } else if (request == page::FindRequest::Next) {
    webkit_find_controller_search_next(finder);
  } else {
    webkit_find_controller_search_previous(finder);
  }
}

void ViewOwner::find_answered(std::optional<unsigned> found) {
  // Answers to a search that was cleared meanwhile change nothing.
  if (find_pending_.empty()) return;
  page::FindRequest request = find_pending_.front();
  find_pending_.pop_front();
  find_matches_ = page::after_find_result(find_matches_, request, found);
  gtk_label_set_text(GTK_LABEL(find_label_), page::find_matches_label(find_matches_).c_str());
}

void ViewOwner::found_text_cb(WebKitFindController* /*finder*/, guint count, gpointer data) {
  static_cast<ViewOwner*>(data)->find_answered(count);
}

void ViewOwner::find_failed_cb(WebKitFindController* /*finder*/, gpointer data) {
  static_cast<ViewOwner*>(data)->find_answered(std::nullopt);
}

}  // namespace shell
