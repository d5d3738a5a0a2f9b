#pragma once

// Inside the shell only: the question before a reload sends a form again.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace shell {

// One per view. Asks, modal to the window, whether to reload the page that a
// form's POST brought (and so send the form again), and reloads only on the
// user's yes. One question at a time: a reload asked for meanwhile is
// dropped. A page that commits meanwhile takes the question away, so that a
// yes never resends a form the user did not see.
class ResendQuestion {
 public:
  ResendQuestion() = default;
  ResendQuestion(const ResendQuestion&) = delete;
  ResendQuestion& operator=(const ResendQuestion&) = delete;
  ~ResendQuestion() { dismiss(); }

  // `view` outlives the question (its owner dismisses it first).
  void ask(WebKitWebView* view, GtkWindow* parent, const std::string& title, bool bypass_cache);
  void dismiss();

 private:
  static void answered_cb(GtkDialog*, gint, gpointer);
  static void destroyed_cb(GtkWidget*, gpointer);

  WebKitWebView* view_ = nullptr;
  GtkWidget* dialog_ = nullptr;
  bool bypass_cache_ = false;
};

}  // namespace shell
