#include "shell/view/file_drops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/user_texts.h"
#include "glib/string_owner.h"
#include "page/dropped_files.h"
#include "shell/view/frame_world.h"

namespace shell {
namespace {

constexpr const char* URI_LIST = "text/uri-list";

struct FdCloser {
  void operator()(const int* fd) const {
    close(*fd);
    delete fd;
  }
};
using FdOwner = std::unique_ptr<int, FdCloser>;

// One dropped address, opened once: what is checked is what is read.
struct OpenedEntry {
  std::string path;
  FdOwner fd;
  page::DroppedEntry entry;
  gint64 modified_ms = 0;
};

OpenedEntry open_entry(const std::string& uri) {
  OpenedEntry opened;
  std::optional<std::string> path = page::local_path_of_uri(uri);
  if (!path) return opened;
  // Non-blocking, so that a pipe or a device never holds the window.
  int fd = open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return opened;
  opened.fd.reset(new int(fd));
  struct stat status {};
  if (fstat(fd, &status) != 0) return opened;
  opened.path = *path;
  opened.entry.local = true;
  opened.entry.regular = S_ISREG(status.st_mode);
  opened.entry.size = static_cast<std::uint64_t>(status.st_size);
  opened.modified_ms = static_cast<gint64>(status.st_mtim.tv_sec) * 1000 +
                       static_cast<gint64>(status.st_mtim.tv_nsec / 1000000);
  return opened;
}

// Up to `limit` bytes; nothing when reading fails or the file holds more
// (it grew after it was measured).
std::optional<std::string> read_at_most(int fd, std::uint64_t limit) {
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return bytes;
    if (static_cast<std::uint64_t>(got) > limit - bytes.size()) return std::nullopt;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

// The type a browser gives a file: from its name; none when unknown.
std::string type_of_name(const std::string& name) {
  gboolean uncertain = FALSE;
  glib::StringOwner content_type(g_content_type_guess(name.c_str(), nullptr, 0, &uncertain));
  if (!content_type || uncertain) return "";
  glib::StringOwner mime(g_content_type_get_mime_type(content_type.get()));
  if (!mime || g_strcmp0(mime.get(), "application/octet-stream") == 0) return "";
  return mime.get();
}

std::string base_name_of(const std::string& path) {
  glib::StringOwner name(g_path_get_basename(path.c_str()));
  return name ? name.get() : "";
}

}  // namespace

FileDrops::FileDrops(WebKitWebView* view) : view_(glib::take_object(view)) {
  add_world_script(webkit_web_view_get_user_content_manager(view_.get()), FILE_DROPS_SCRIPT,
                   WEBKIT_USER_CONTENT_INJECT_TOP_FRAME);
  // Before the engine's own handlers, which run last.
  g_signal_connect(view_.get(), "drag-data-received", G_CALLBACK(data_received_cb), this);
  g_signal_connect(view_.get(), "drag-drop", G_CALLBACK(drop_cb), this);
}

FileDrops::~FileDrops() {
  g_signal_handlers_disconnect_by_data(view_.get(), this);
  if (notice_ != nullptr) gtk_widget_destroy(notice_);
}

// The engine asks for the drag's data as it enters; the address list it is
// given is kept for the drop.
void FileDrops::data_received_cb(GtkWidget* /*widget*/, GdkDragContext* context, gint /*x*/,
                                 gint /*y*/, GtkSelectionData* data, guint /*info*/, guint /*time*/,
                                 gpointer self) {
  auto* drops = static_cast<FileDrops*>(self);
  if (gtk_selection_data_get_target(data) != gdk_atom_intern_static_string(URI_LIST)) return;
  gint length = 0;
  const guchar* text = gtk_selection_data_get_data_with_length(data, &length);
  drops->drag_ = glib::take_object(context);
  drops->uri_list_.assign(text != nullptr && length > 0 ? reinterpret_cast<const char*>(text) : "",
                          text != nullptr && length > 0 ? static_cast<std::size_t>(length) : 0);
}

gboolean FileDrops::drop_cb(GtkWidget* /*widget*/, GdkDragContext* context, gint /*x*/, gint /*y*/,
                            guint time, gpointer self) {
  auto* drops = static_cast<FileDrops*>(self);
  if (drops->hand_over(context)) return FALSE;  // the engine's drop goes on
  gtk_drag_finish(context, FALSE, FALSE, time);
  return TRUE;
}

bool FileDrops::hand_over(GdkDragContext* context) {
  bool ours = drag_.get() == context;
  std::string uri_list = std::exchange(uri_list_, {});
  drag_.reset();
  // A drag from within this program (a page's own draggable) names what
  // the page chose: never read for it.
  if (!ours || gtk_drag_get_source_widget(context) != nullptr) return true;

  std::vector<OpenedEntry> opened;
  std::vector<page::DroppedEntry> entries;
  for (const std::string& uri : page::uri_list_entries(uri_list)) {
    opened.push_back(open_entry(uri));
    entries.push_back(opened.back().entry);
  }
  page::DropDecision decision = page::decide_drop(entries);
  if (decision.verdict == page::DropVerdict::NotFiles) return true;
  if (decision.verdict == page::DropVerdict::TooBig) {
    tell(texts::DROP_TOO_BIG_TITLE,
         texts::drop_too_big_detail(static_cast<unsigned>(page::DROP_BOUND_BYTES >> 20)));
    return false;
  }

  // Read now, on this thread, so that the files are in the page before the
  // engine's drop, sent after them on the same channel, arrives there.
  nlohmann::json files = nlohmann::json::array();
  std::uint64_t left = page::DROP_BOUND_BYTES;
  for (std::size_t index : decision.delivered) {
    OpenedEntry& entry = opened[index];
    std::optional<std::string> bytes = read_at_most(*entry.fd, left);
    if (!bytes) {
      tell(texts::DROP_UNREADABLE_TITLE, std::string(texts::DROP_UNREADABLE_DETAIL));
      return false;
    }
    left -= bytes->size();
    std::string name = base_name_of(entry.path);
    glib::StringOwner encoded(
        g_base64_encode(reinterpret_cast<const guchar*>(bytes->data()), bytes->size()));
    files.push_back({{"name", name},
                     {"type", type_of_name(name)},
                     {"modified", entry.modified_ms},
                     {"data", encoded.get()}});
  }
  std::string call = "vidranaFilesDropped(" + files.dump() + ");";
  webkit_web_view_evaluate_javascript(view_.get(), call.data(), static_cast<gssize>(call.size()),
                                      FRAME_WORLD, nullptr, nullptr, nullptr, nullptr);
  return true;
}

void FileDrops::tell(std::string_view title, const std::string& detail) {
  if (notice_ != nullptr) gtk_widget_destroy(notice_);
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view_.get()));
  GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  std::string heading(title);
  notice_ = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_WARNING,
                                   GTK_BUTTONS_NONE, "%s", heading.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(notice_), "%s", detail.c_str());
  gtk_dialog_add_button(GTK_DIALOG(notice_), texts::ACCEPT_BUTTON.data(), GTK_RESPONSE_ACCEPT);
  gtk_dialog_set_default_response(GTK_DIALOG(notice_), GTK_RESPONSE_ACCEPT);
  if (parent != nullptr) gtk_window_set_title(GTK_WINDOW(notice_), gtk_window_get_title(parent));
  g_signal_connect(notice_, "response", G_CALLBACK(notice_answered_cb), nullptr);
  // Also gone with its window.
  g_signal_connect(notice_, "destroy", G_CALLBACK(notice_destroyed_cb), this);
  gtk_widget_show(notice_);
}

void FileDrops::notice_answered_cb(GtkDialog* dialog, gint /*response*/, gpointer /*self*/) {
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void FileDrops::notice_destroyed_cb(GtkWidget* /*dialog*/, gpointer self) {
  static_cast<FileDrops*>(self)->notice_ = nullptr;
}

}  // namespace shell
