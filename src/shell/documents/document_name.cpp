/*
 * Waits for the view to finish a load, reads the main resource's bytes asynchronously and has the
 * PDF library parse them for a title, which goes to the callback. Both the signal handler and the
 * read carry a bare pointer to the object, so the destructor has to drop the one and cancel the
 * other; a cancelled read still calls back, but returns before it touches that pointer.
 */
#include "shell/documents/document_name.h"

#include "glib/error_owner.h"
#include "glib/string_owner.h"
#include "shell/documents/pdf_library.h"
#include "shell/documents/resource_data.h"

namespace shell {
namespace {

// None without the PDF library: the document keeps the name it came with.
std::string written_title(GBytes* pdf) {
  const PdfLibrary* library = pdf_library();
  if (library == nullptr) return "";
  glib::ErrorOwner error;
  auto document = glib::adopt_object(library->document_new_from_bytes(pdf, nullptr, error.out()));
  if (!document) return "";
  glib::StringOwner title(library->document_get_title(document.get()));
  return title ? title.get() : "";
}

}  // namespace

DocumentName::DocumentName(WebKitWebView* view, std::function<void(const std::string&)> named)
    : view_(view), named_(std::move(named)) {
  g_signal_connect(view_, "load-changed", G_CALLBACK(load_changed_cb), this);
}

DocumentName::~DocumentName() {
  g_signal_handlers_disconnect_by_data(view_, this);
  if (reading_) g_cancellable_cancel(reading_.get());
}

void DocumentName::load_changed_cb(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  auto* name = static_cast<DocumentName*>(data);
  WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
  // `reading_` is never reset, so it also marks that a read was begun: later loads are not read
  // again.
  if (resource == nullptr || name->reading_) return;
  name->reading_ = glib::adopt_object(g_cancellable_new());
  webkit_web_resource_get_data(resource, name->reading_.get(), document_data_cb, name);
}

void DocumentName::document_data_cb(GObject* resource, GAsyncResult* result, gpointer data) {
  ResourceData pdf = finish_resource_data(resource, result);
  // Cancelled: the part is gone.
  if (pdf.cancelled) return;
  auto* name = static_cast<DocumentName*>(data);
  // After a failed read the callback is not run at all, while bytes that do not parse as a PDF
  // give it an empty title.
  if (pdf.bytes) name->named_(written_title(pdf.bytes.get()));
}

}  // namespace shell
