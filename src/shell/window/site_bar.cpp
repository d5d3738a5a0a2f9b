/*
 * Shows a strip with the host of the page in the view, and hides it when `page::site_label` gives
 * no label for that page. The constructor builds the strip hidden and listens to the view's loads.
 * Each committed load then works out the label afresh from the view's address and TLS state, so
 * nothing is carried over from the page before. The home button only starts a load, and the strip
 * follows once that load commits.
 */
#include "shell/window/site_bar.h"

#include <optional>

#include "base/user_texts.h"
#include "page/site_label.h"

namespace shell {

SiteBar::SiteBar(WebKitWebView* view, std::string service_origin, bool with_way_home)
    : view_(view), service_origin_(std::move(service_origin)) {
  GtkWidget* bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  // A new widget's reference is floating: sinking it makes it ours, so the bar stays valid even
  // after a container lets go of it.
  bar_ = glib::adopt_object(GTK_WIDGET(g_object_ref_sink(bar)));
  gtk_container_set_border_width(GTK_CONTAINER(bar), 4);
  warning_ = gtk_image_new_from_icon_name("dialog-warning-symbolic", GTK_ICON_SIZE_MENU);
  host_ = gtk_label_new("");
  // The whole name, however long: its end is what tells one site from another.
  gtk_label_set_selectable(GTK_LABEL(host_), TRUE);
  gtk_label_set_line_wrap(GTK_LABEL(host_), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(host_), PANGO_WRAP_CHAR);
  gtk_label_set_xalign(GTK_LABEL(host_), 0);
  gtk_widget_set_can_focus(host_, FALSE);
  gtk_box_pack_start(GTK_BOX(bar), warning_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(bar), host_, TRUE, TRUE, 0);
  if (with_way_home) {
    GtkWidget* home = gtk_button_new_with_mnemonic(texts::BACK_TO_SERVICE_BUTTON.data());
    g_signal_connect(home, "clicked", G_CALLBACK(home_clicked_cb), this);
    gtk_box_pack_end(GTK_BOX(bar), home, FALSE, FALSE, 0);
  }
  // The children are shown here once, so that showing or hiding the box alone is enough later.
  gtk_widget_show_all(bar);
  gtk_widget_hide(bar);
  // The window shows everything it holds when it first appears; this bar
  // shows only when a page asks for it.
  gtk_widget_set_no_show_all(bar, TRUE);
  g_signal_connect(view_, "load-changed", G_CALLBACK(load_changed_cb), this);
}

SiteBar::~SiteBar() { g_signal_handlers_disconnect_by_data(view_, this); }

void SiteBar::load_changed_cb(WebKitWebView* /*view*/, WebKitLoadEvent event, gpointer data) {
  // Not earlier: until the commit the view still shows the page before.
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<SiteBar*>(data)->show_for_committed_page();
}

void SiteBar::home_clicked_cb(GtkButton* /*button*/, gpointer data) {
  auto* bar = static_cast<SiteBar*>(data);
  webkit_web_view_load_uri(bar->view_, bar->service_origin_.c_str());
}

void SiteBar::show_for_committed_page() {
  const char* uri = webkit_web_view_get_uri(view_);
  GTlsCertificate* certificate = nullptr;
  GTlsCertificateFlags errors{};
  bool checked = webkit_web_view_get_tls_info(view_, &certificate, &errors);
  // The last argument is true only for a TLS page whose certificate has errors; a page without TLS
  // passes false here. A view with no address yet is judged as an empty one.
  std::optional<page::SiteLabel> label =
      page::site_label(uri != nullptr ? uri : "", service_origin_, checked && errors != 0);
  if (!label) {
    gtk_widget_hide(bar_.get());
    return;
  }
  gtk_label_set_text(GTK_LABEL(host_), page::site_bar_text(*label).c_str());
  gtk_widget_set_visible(warning_, label->not_secure);
  gtk_widget_show(bar_.get());
}

}  // namespace shell
