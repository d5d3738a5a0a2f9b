#pragma once

// Inside the shell only: a window that shows a document, a part its owner
// holds.

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "glib/bytes_owner.h"
#include "glib/object_owner.h"
#include "shell/documents/document_name.h"

namespace shell {

struct ApplicationState;

// The bytes a document window shows instead of loading its address.
struct DocumentContent {
  glib::BytesOwner bytes;
  std::string mime;
};

// What a document window shows is the answer the engine received, never
// asked for again: the bytes handed over when the window opened beside its
// page, else those of the document it loaded. It is named by its file name
// or its written title, and Ctrl+S keeps those bytes under that name among
// the downloads. Main thread only.
class DocumentWindow {
 public:
  // `retitle` gives the window its title whenever the name changes.
  DocumentWindow(ApplicationState& app, WebKitWebView* view, std::string title,
                 std::function<void(const std::string&)> retitle);
  ~DocumentWindow();
  DocumentWindow(const DocumentWindow&) = delete;
  DocumentWindow& operator=(const DocumentWindow&) = delete;

  // Shows `bytes` as the document of type `mime` that came from `uri`.
  void show(glib::BytesOwner bytes, const std::string& mime, const std::string& uri);
  // The document shown came as `filename` (may be empty) from `uri`.
  void name_after(const std::string& filename, const std::string& uri);
  const std::string& title() const { return title_; }
  // A copy of the bytes shown, kept among the downloads under the title.
  void save_copy();

 private:
  static void shown_data_cb(GObject*, GAsyncResult*, gpointer);
  void keep_copy(GBytes* bytes);

  ApplicationState& app_;
  WebKitWebView* view_;
  std::string title_;
  std::function<void(const std::string&)> retitle_;
  // The bytes handed over, when the window was opened with them.
  glib::BytesOwner bytes_;
  // The bytes of the document shown on their way, for a copy.
  glib::ObjectOwner<GCancellable> reading_;
  // A document the page made, named once it has loaded.
  std::unique_ptr<DocumentName> written_name_;
};

}  // namespace shell
