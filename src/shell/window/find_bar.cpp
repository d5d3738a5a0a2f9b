#include "shell/window/find_bar.h"

#include <initializer_list>

#include "base/user_texts.h"
#include "glib/error_owner.h"

namespace shell {

namespace {

constexpr auto FIND_OPTIONS =
    WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
// One more than is counted exactly: the engine then says there are more.
constexpr unsigned ENGINE_MATCH_LIMIT = page::FIND_MATCH_LIMIT + 1;
// Out of the page's reach: its scripts cannot see or change ours.
constexpr const char* FIND_WORLD = "vidrana-find";
// A search selects its matches in the page while a field of the page may keep
// the focus: typed keys then reach the field but insert nothing, and the
// engine turns its input method off, since the selection is not editable. The
// caret in the field the page had focused is kept before the bar's first
// search moves the selection. Not as the bar opens: the keys typed just
// before the command that opened it may still be on their way to the page
// (the engine hands a view's keys over one at a time), and the caret would
// be kept without them...
constexpr const char* KEEP_FIELD_CARET = R"({
  const field = document.activeElement;
  const selection = getSelection();
  let kept = null;
  if (field && "selectionStart" in field && field.selectionStart !== null) {
    kept = {field, start: field.selectionStart, end: field.selectionEnd,
            direction: field.selectionDirection};
  } else if (field && field.isContentEditable && selection.rangeCount) {
    kept = {field, range: selection.getRangeAt(0).cloneRange()};
  }
  globalThis.fieldCaretBeforeFind = kept;
})";
// ...and put back as it closes, if that field still has the focus.
constexpr const char* GIVE_BACK_FIELD_CARET = R"({
  const kept = globalThis.fieldCaretBeforeFind;
  globalThis.fieldCaretBeforeFind = null;
  if (kept && document.activeElement === kept.field) {
    if (kept.range) {
      getSelection().removeAllRanges();
      getSelection().addRange(kept.range);
    } else {
      kept.field.setSelectionRange(kept.start, kept.end, kept.direction);
    }
  }
})";

GtkWidget* step_button(const char* icon, std::string_view tooltip, GCallback clicked,
                       FindBar* bar) {
  GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_tooltip_text(button, tooltip.data());
  gtk_widget_set_focus_on_click(button, FALSE);
  g_signal_connect(button, "clicked", clicked, bar);
  return button;
}

std::string string_property(JSCValue* object, const char* name) {
  auto value = glib::adopt_object(jsc_value_object_get_property(object, name));
  if (!jsc_value_is_string(value.get())) return {};
  char* text = jsc_value_to_string(value.get());
  std::string kept = text != nullptr ? text : "";
  g_free(text);
  return kept;
}

struct PositionRead {
  FindBar* bar;
  std::uint64_t read;
};

}  // namespace

FindBar::FindBar(WebKitWebView* view)
    : view_(view),
      finder_(webkit_web_view_get_find_controller(view)),
      cancellable_(glib::adopt_object(g_cancellable_new())) {
  entry_ = gtk_search_entry_new();
  gtk_entry_set_placeholder_text(GTK_ENTRY(entry_), texts::FIND_PLACEHOLDER.data());
  gtk_entry_set_width_chars(GTK_ENTRY(entry_), 30);
  label_ = gtk_label_new("");
  gtk_widget_set_margin_start(label_, 6);
  gtk_widget_set_margin_end(label_, 6);

  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(row), entry_, FALSE, FALSE, 0);
  GtkWidget* steps = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(steps), GTK_STYLE_CLASS_LINKED);
  gtk_box_pack_start(GTK_BOX(steps),
                     step_button("go-up-symbolic", texts::FIND_PREVIOUS_TOOLTIP,
                                 G_CALLBACK(previous_clicked_cb), this),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(
      GTK_BOX(steps),
      step_button("go-down-symbolic", texts::FIND_NEXT_TOOLTIP, G_CALLBACK(next_clicked_cb), this),
      FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), steps, FALSE, FALSE, 6);
  gtk_box_pack_start(GTK_BOX(row), label_, FALSE, FALSE, 0);

  bar_ = gtk_search_bar_new();
  gtk_search_bar_set_show_close_button(GTK_SEARCH_BAR(bar_), TRUE);
  gtk_container_add(GTK_CONTAINER(bar_), row);
  gtk_search_bar_connect_entry(GTK_SEARCH_BAR(bar_), GTK_ENTRY(entry_));
  g_signal_connect(entry_, "search-changed", G_CALLBACK(changed_cb), this);
  g_signal_connect(bar_, "notify::search-mode-enabled", G_CALLBACK(mode_cb), this);
  g_signal_connect(finder_, "found-text", G_CALLBACK(found_text_cb), this);
  g_signal_connect(finder_, "failed-to-find-text", G_CALLBACK(failed_cb), this);
  // The window may destroy the widgets before the bar goes.
  g_object_add_weak_pointer(G_OBJECT(bar_), reinterpret_cast<gpointer*>(&bar_));
  g_object_add_weak_pointer(G_OBJECT(entry_), reinterpret_cast<gpointer*>(&entry_));
}

FindBar::~FindBar() {
  g_cancellable_cancel(cancellable_.get());
  g_signal_handlers_disconnect_by_data(finder_, this);
  for (GtkWidget** widget : {&bar_, &entry_}) {
    if (*widget == nullptr) continue;
    g_signal_handlers_disconnect_by_data(*widget, this);
    g_object_remove_weak_pointer(G_OBJECT(*widget), reinterpret_cast<gpointer*>(widget));
  }
}

bool FindBar::has_focus() const { return entry_ != nullptr && gtk_widget_has_focus(entry_); }

void FindBar::open() {
  gtk_search_bar_set_search_mode(GTK_SEARCH_BAR(bar_), TRUE);
  gtk_widget_grab_focus(entry_);
  // Typing replaces the last search, as in browsers.
  gtk_editable_select_region(GTK_EDITABLE(entry_), 0, -1);
}

void FindBar::close() { gtk_search_bar_set_search_mode(GTK_SEARCH_BAR(bar_), FALSE); }

// However the bar closes (Escape, its close button, a command): the
// highlighting goes and the keys go back to the page.
void FindBar::mode_cb(GObject* /*bar*/, GParamSpec* /*property*/, gpointer data) {
  auto* bar = static_cast<FindBar*>(data);
  if (gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(bar->bar_))) return;
  webkit_find_controller_search_finish(bar->finder_);
  if (bar->caret_kept_) bar->run_in_find_world(GIVE_BACK_FIELD_CARET);
  bar->caret_kept_ = false;
  gtk_widget_grab_focus(GTK_WIDGET(bar->view_));
}

void FindBar::run_in_find_world(const char* script) {
  webkit_web_view_evaluate_javascript(view_, script, -1, FIND_WORLD, nullptr, cancellable_.get(),
                                      nullptr, nullptr);
}

void FindBar::keep_field_caret() {
  // F3 with the bar closed searches on in the page as it is.
  if (caret_kept_ || !gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(bar_))) return;
  run_in_find_world(KEEP_FIELD_CARET);
  caret_kept_ = true;
}

void FindBar::previous_clicked_cb(GtkButton* /*button*/, gpointer data) {
  static_cast<FindBar*>(data)->find(page::FindRequest::Previous);
}

void FindBar::next_clicked_cb(GtkButton* /*button*/, gpointer data) {
  static_cast<FindBar*>(data)->find(page::FindRequest::Next);
}

void FindBar::changed_cb(GtkSearchEntry* /*entry*/, gpointer data) {
  static_cast<FindBar*>(data)->find(page::FindRequest::Search);
}

void FindBar::find(page::FindRequest request) {
  bool bar_open = gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(bar_));
  if (request == page::FindRequest::Search) {
    std::string text = gtk_entry_get_text(GTK_ENTRY(entry_));
    // The bar empties its entry as it closes: F3 still goes on with the
    // last search then.
    if (text.empty() && !bar_open) return;
    text_ = text;
  }
  ++reads_;  // a position on its way is out of date
  if (text_.empty()) {
    // Nothing to look for yet: the bar is where to type it.
    if (request != page::FindRequest::Search) {
      open();
      return;
    }
    webkit_find_controller_search_finish(finder_);
    pending_.clear();
    matches_ = {};
    gtk_label_set_text(GTK_LABEL(label_), "");
    return;
  }
  keep_field_caret();
  pending_.push_back(request);
  if (request == page::FindRequest::Next) {
    webkit_find_controller_search_next(finder_);
  } else if (request == page::FindRequest::Previous) {
    webkit_find_controller_search_previous(finder_);
  } else {
    // The engine searches on after the selection. A new text starts where
    // the user is: at the match shown (which may still match as the user
    // types on), at a place clicked, or at the top.
    webkit_web_view_evaluate_javascript(
        view_, "{const s = getSelection(); if (s && s.rangeCount) s.collapseToStart();}", -1,
        FIND_WORLD, nullptr, cancellable_.get(), search_from_user_cb, this);
  }
}

void FindBar::search_from_user_cb(GObject* view, GAsyncResult* result, gpointer data) {
  glib::ErrorOwner error;
  auto value = glib::adopt_object(
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, error.out()));
  if (error.matches(G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  auto* bar = static_cast<FindBar*>(data);
  // Typed on meanwhile: the latest text is the one to search for.
  webkit_find_controller_search(bar->finder_, bar->text_.c_str(), FIND_OPTIONS, ENGINE_MATCH_LIMIT);
}

void FindBar::answered(std::optional<unsigned> found) {
  // Answers to a search that was cleared meanwhile change nothing.
  if (pending_.empty()) return;
  page::FindRequest request = pending_.front();
  pending_.pop_front();
  matches_ = page::after_find_result(matches_, request, found);
  show();
  if (matches_.count > 0 && pending_.empty()) read_position();
}

void FindBar::read_position() {
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "needle", "s", text_.c_str());
  webkit_web_view_call_async_javascript_function(
      view_, FIND_POSITION_SCRIPT.data(), static_cast<gssize>(FIND_POSITION_SCRIPT.size()),
      g_variant_dict_end(&arguments), FIND_WORLD, nullptr, cancellable_.get(), position_read_cb,
      new PositionRead{this, ++reads_});
}

void FindBar::position_read_cb(GObject* view, GAsyncResult* result, gpointer data) {
  PositionRead read = *static_cast<PositionRead*>(data);
  delete static_cast<PositionRead*>(data);
  glib::ErrorOwner error;
  auto value = glib::adopt_object(webkit_web_view_call_async_javascript_function_finish(
      WEBKIT_WEB_VIEW(view), result, error.out()));
  if (error.matches(G_IO_ERROR, G_IO_ERROR_CANCELLED) || read.read != read.bar->reads_) return;
  // A page without a selection, or a script that failed: the foreseen
  // position stays.
  if (!value || !jsc_value_is_object(value.get())) return;
  read.bar->matches_ =
      page::with_selected_match(read.bar->matches_, string_property(value.get(), "text"),
                                string_property(value.get(), "needle"));
  read.bar->show();
}

void FindBar::show() {
  gtk_label_set_text(GTK_LABEL(label_), page::find_matches_label(matches_).c_str());
}

void FindBar::found_text_cb(WebKitFindController* /*finder*/, guint count, gpointer data) {
  static_cast<FindBar*>(data)->answered(count);
}

void FindBar::failed_cb(WebKitFindController* /*finder*/, gpointer data) {
  static_cast<FindBar*>(data)->answered(std::nullopt);
}

}  // namespace shell
