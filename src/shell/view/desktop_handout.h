#pragma once

// Inside the shell only: addresses a view hands to the desktop's applications.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace shell {

// What reaches another application goes through here: straight to the
// desktop's handler, or after the one question this view may have open. One
// per view; held by its owner.
class DesktopHandout {
 public:
  // `window` and `title` are the owner's: the window to ask over (none
  // before it is built) and its title, which the question carries.
  DesktopHandout(WebKitWebView* view, GtkWidget* const& window, const std::string& title);
  ~DesktopHandout();
  DesktopHandout(const DesktopHandout&) = delete;
  DesktopHandout& operator=(const DesktopHandout&) = delete;

  // To the desktop's default handler for the address.
  void hand_out(const std::string& uri);
  // The user says first whether the application the address names may have
  // it. One question at a time; what is asked meanwhile is dropped.
  void ask_then_hand_out(const std::string& uri);

 private:
  static void answered_cb(GtkDialog*, gint, gpointer);

  WebKitWebView* view_;
  GtkWidget* const& window_;
  const std::string& title_;
  GtkWidget* question_ = nullptr;
  std::string question_uri_;
};

}  // namespace shell
