#pragma once

// Inside the shell only: the name of a document a page made, a part the
// document window's owner holds.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "glib/object_owner.h"

namespace shell {

// A PDF the page made has a random address and no file name: once it has
// loaded, this reads the title written in the PDF and hands it to `named`
// (empty when the PDF has none). Main thread only.
class DocumentName {
 public:
  DocumentName(WebKitWebView* view, std::function<void(const std::string&)> named);
  ~DocumentName();
  DocumentName(const DocumentName&) = delete;
  DocumentName& operator=(const DocumentName&) = delete;

 private:
  static void load_changed_cb(WebKitWebView*, WebKitLoadEvent, gpointer);
  static void document_data_cb(GObject*, GAsyncResult*, gpointer);

  WebKitWebView* view_;
  std::function<void(const std::string&)> named_;
  // The document's bytes on their way.
  glib::ObjectOwner<GCancellable> reading_;
};

}  // namespace shell
