#pragma once

// Inside the shell only: the bar that says whose page a window shows.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "glib/object_owner.h"

namespace shell {

// Above the view, shown while its page is of a site other than the service:
// that site's host, marked when the connection is not secure, and in the
// main window a button that loads the service again. Nothing while the
// service's own pages show. One view each; held by its owner, which packs
// `widget()` into the window.
class SiteBar {
 public:
  SiteBar(WebKitWebView* view, std::string service_origin, bool with_way_home);
  ~SiteBar();
  SiteBar(const SiteBar&) = delete;
  SiteBar& operator=(const SiteBar&) = delete;

  GtkWidget* widget() const { return bar_.get(); }

 private:
  static void load_changed_cb(WebKitWebView*, WebKitLoadEvent, gpointer);
  static void home_clicked_cb(GtkButton*, gpointer);
  void show_for_committed_page();

  WebKitWebView* view_;  // outlives this
  std::string service_origin_;
  glib::ObjectOwner<GtkWidget> bar_;
  GtkWidget* warning_ = nullptr;
  GtkWidget* host_ = nullptr;
};

}  // namespace shell
