#include "shell/app/ending.h"

#include <glib-unix.h>

#include <algorithm>
#include <csignal>
#include <cstring>

#include "shell/app/application_state.h"
#include "shell/view/view_owner.h"

namespace shell {
namespace {

// Within the 3 s a session gives before it kills: a page that hangs, or
// whose web process is stuck, cannot hold the end longer than this.
constexpr unsigned ENDING_BOUND_MS = 2500;
// Once every page has left: what its pagehide handed over (a beacon, a
// keepalive fetch) is on its way to the network process, which drops loads
// still in flight when we go.
constexpr unsigned BEACON_GRACE_MS = 300;

constexpr std::array<int, 3> ENDING_SIGNALS{SIGTERM, SIGHUP, SIGINT};

struct LeftWatch {
  Ending* ending;
  std::uint64_t serial;
};

}  // namespace

Ending::Ending(ApplicationState& app) : app_(app) {
  for (std::size_t i = 0; i < ENDING_SIGNALS.size(); ++i) {
    watches_[i] = Watch{this, ENDING_SIGNALS[i]};
    g_unix_signal_add(ENDING_SIGNALS[i], signalled_cb, &watches_[i]);
  }
}

gboolean Ending::signalled_cb(gpointer data) {
  auto* watch = static_cast<Watch*>(data);
  if (watch->ending->begun_) {
    // Asked twice: whoever asks will not wait. Ending by the signal says that
    // the pages were not given their end.
    struct sigaction fallback;
    std::memset(&fallback, 0, sizeof fallback);
    fallback.sa_handler = SIG_DFL;
    sigaction(watch->signal_number, &fallback, nullptr);
    raise(watch->signal_number);
    return G_SOURCE_REMOVE;
  }
  watch->ending->begin();
  return G_SOURCE_CONTINUE;
}

void Ending::begin() {
  if (begun_) return;
  begun_ = true;
  app_.ending = true;
  bound_ = glib::SourceOwner(g_timeout_add(ENDING_BOUND_MS, bound_cb, this));
  // Questions left open would only wait for nobody.
  if (app_.quit_question != nullptr) gtk_widget_destroy(std::exchange(app_.quit_question, nullptr));
  abandon_downloads(app_);

  std::vector<ViewOwner*> owners;
  {
    std::lock_guard lock(app_.windows_mutex);
    for (const WindowEntry& entry : app_.windows) {
      if (entry.owner != nullptr) owners.push_back(entry.owner);
    }
  }
  for (ViewOwner* owner : owners) {
    owner->flush_zoom();
    leaving_.push_back(owner->serial());
    g_signal_connect_data(
        owner->view(), "load-changed", G_CALLBACK(left_cb), new LeftWatch{this, owner->serial()},
        [](gpointer data, GClosure*) { delete static_cast<LeftWatch*>(data); }, GConnectFlags{});
    owner->leave_page_unasked();
  }
  if (leaving_.empty()) finish();
}

void Ending::left_cb(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const char* uri = webkit_web_view_get_uri(view);
  if (uri == nullptr || std::strcmp(uri, LEFT_PAGE_URI) != 0) return;
  auto* watch = static_cast<LeftWatch*>(data);
  watch->ending->page_left(watch->serial);
}

void Ending::page_left(std::uint64_t serial) {
  std::erase(leaving_, serial);
  if (!leaving_.empty() || grace_) return;
  grace_ = glib::SourceOwner(g_timeout_add(BEACON_GRACE_MS, grace_cb, this));
}

gboolean Ending::grace_cb(gpointer data) {
  auto* ending = static_cast<Ending*>(data);
  ending->grace_.forget();
  ending->finish();
  return G_SOURCE_REMOVE;
}

gboolean Ending::bound_cb(gpointer data) {
  auto* ending = static_cast<Ending*>(data);
  ending->bound_.forget();
  // A web process still busy with a page that did not leave would outlive
  // us, spinning.
  for (std::uint64_t serial : ending->leaving_) {
    if (ViewOwner* owner = owner_of(ending->app_, serial)) {
      webkit_web_view_terminate_web_process(owner->view());
    }
  }
  ending->finish();
  return G_SOURCE_REMOVE;
}

void Ending::finish() { exit_application(app_); }

}  // namespace shell
