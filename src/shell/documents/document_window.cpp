/*
 * Keeps a document window's title in step with what it shows and writes the shown bytes to the
 * downloads on request. The title is set first from the file name and address, then possibly once
 * more by a DocumentName when the content has loaded. A copy comes from the bytes handed to
 * `show`, or else from an asynchronous read of the view's main resource; both paths end in
 * `keep_copy`, which uses the title of that moment.
 */
#include "shell/documents/document_window.h"

#include <utility>

#include "page/download_file.h"
#include "page/response_decision.h"
#include "shell/documents/resource_data.h"
#include "shell/downloads/downloads.h"

namespace shell {

DocumentWindow::DocumentWindow(ApplicationState& app, WebKitWebView* view, std::string title,
                               std::function<void(const std::string&)> retitle)
    : app_(app), view_(view), title_(std::move(title)), retitle_(std::move(retitle)) {}

DocumentWindow::~DocumentWindow() {
  if (reading_) g_cancellable_cancel(reading_.get());
}

void DocumentWindow::show(glib::BytesOwner bytes, const std::string& mime, const std::string& uri) {
  bytes_ = std::move(bytes);
  // Shown under its own address, so that it is named and printed as it came.
  webkit_web_view_load_bytes(view_, bytes_.get(), mime.c_str(), nullptr, uri.c_str());
}

void DocumentWindow::name_after(const std::string& filename, const std::string& uri) {
  title_ = page::document_title(filename, uri);
  retitle_(title_);
  // The window has a provisional title by now; an earlier DocumentName is kept, with the file name
  // and address it captured.
  if (!page::titled_by_content(filename, uri) || written_name_) return;
  // Capturing `this` holds because the window owns `written_name_`, whose destructor cancels the
  // read that would run this callback.
  written_name_ =
      std::make_unique<DocumentName>(view_, [this, filename, uri](const std::string& written) {
        title_ = page::document_title(filename, uri, written);
        retitle_(title_);
      });
}

void DocumentWindow::save_copy() {
  if (bytes_) {
    keep_copy(bytes_.get());
    return;
  }
  WebKitWebResource* resource = webkit_web_view_get_main_resource(view_);
  // A second request during a read is dropped, so one copy is saved.
  if (resource == nullptr || reading_) return;
  reading_ = glib::adopt_object(g_cancellable_new());
  webkit_web_resource_get_data(resource, reading_.get(), shown_data_cb, this);
}

void DocumentWindow::shown_data_cb(GObject* resource, GAsyncResult* result, gpointer data) {
  ResourceData shown = finish_resource_data(resource, result);
  if (shown.cancelled) return;  // the window went
  auto* window = static_cast<DocumentWindow*>(data);
  // Lets the next request start a read, also when this one failed.
  window->reading_.reset();
  if (shown.bytes) window->keep_copy(shown.bytes.get());
}

void DocumentWindow::keep_copy(GBytes* bytes) {
  save_bytes_for_user(app_, bytes, page::document_file_name(title_));
}

}  // namespace shell
