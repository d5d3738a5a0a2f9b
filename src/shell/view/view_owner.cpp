#include "shell/view/view_owner.h"

#include <algorithm>
#include <utility>

#include "glib/object_owner.h"
#include "page/response_decision.h"
#include "shell/app/application_state.h"
#include "shell/app/quitting.h"
#include "shell/app/web_context.h"
#include "shell/bridge/page_bridge.h"
#include "shell/downloads/downloads.h"
#include "shell/view/image_paste.h"

namespace shell {
namespace {

constexpr int PAGE_OPENED_WIDTH = 900;
constexpr int PAGE_OPENED_HEIGHT = 700;
constexpr int SMALLEST_ENGINE_WINDOW = 100;

// A view of its own, or one related to `related`: the opener's session,
// settings and web process.
glib::ObjectOwner<WebKitWebView> new_view(ApplicationState& app,
                                          const WebViewWindowOptions& options,
                                          WebKitWebView* related) {
  auto content_manager = glib::adopt_object(webkit_user_content_manager_new());
  gpointer view = nullptr;
  if (related != nullptr) {
    view = g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager",
                        content_manager.get(), "settings", webkit_web_view_get_settings(related),
                        nullptr);
  } else {
    auto settings = glib::adopt_object(webkit_settings_new());
    webkit_settings_set_user_agent(settings.get(), options.user_agent.c_str());
    // The engine's own pop-up blocker forgets a click across a network task,
    // so a page that fetches a document and then opens it would get nothing.
    // Our one-window-per-press rule decides instead.
    webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), TRUE);
    view = g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shared_web_context(app),
                        "user-content-manager", content_manager.get(), "settings", settings.get(),
                        nullptr);
  }
  return glib::adopt_object(WEBKIT_WEB_VIEW(g_object_ref_sink(view)));
}

}  // namespace

ViewOwner::ViewOwner(ApplicationState& app, const WebViewWindowOptions& options,
                     WebKitWebView* related, bool secondary)
    : app_(app),
      options_(options),
      page_opened_(secondary || related != nullptr),
      view_reference_(new_view(app, options, related)),
      view_(view_reference_.get()),
      printing_(view_, app.plan.data_directory) {
  serial_ = app_.next_serial++;
  label_ = page_opened_ ? "popup-" + std::to_string(serial_) : options_.label;

  WebKitUserContentManager* content_manager = webkit_web_view_get_user_content_manager(view_);
  // The manager, and with it the sender, outlives the view, which holds it: the
  // sender finds the owner by serial, or no one once it has gone.
  install_page_bridge(content_manager, app_, [&app = app_, serial = serial_] {
    ViewOwner* owner = owner_of(app, serial);
    if (owner == nullptr) return config::RequestSender{"", "", config::content_origin_of({})};
    std::optional<std::string_view> committed;
    if (owner->committed_uri()) committed = *owner->committed_uri();
    return config::RequestSender{owner->label(), owner->label(),
                                 config::content_origin_of(committed)};
  });

  install_image_paste(content_manager);
  file_drops_ = std::make_unique<FileDrops>(view_);
  frame_links_ = std::make_unique<FrameLinks>(content_manager);
  activation_ = std::make_unique<Activation>(content_manager, app_.behaviour.service_origin);
  editing_start_ =
      std::make_unique<EditingStart>(content_manager, [this] { turn_on_spelling(app_); });
  handout_ = std::make_unique<DesktopHandout>(view_, window_, options_.title);
  // Only the main window has a service page to go back to.
  site_bar_ = std::make_unique<SiteBar>(view_, app_.behaviour.service_origin, !page_opened_);
  if (options_.document) make_document_window();
  // Before the owner's "decide-policy" handler, which decides on what it notes.
  load_recovery_ =
      std::make_unique<LoadRecovery>(view_, [this](const std::optional<std::string>& uri) {
        // The question was about the page that goes now.
        resend_question_.dismiss();
        committed_uri_ = uri;
      });

  {
    std::lock_guard lock(app_.windows_mutex);
    app_.windows.push_back(WindowEntry{label_, serial_, nullptr, view_, page_opened_, this});
  }
  ClosingReach closing_reach{
      .title = [this] { return options_.title; },
      .quit = [this] { request_quit(app_, *this); },
      .window_gone =
          [this] {
            window_ = nullptr;
            forget_window();
          },
  };
  closing_ = std::make_unique<WindowClosing>(view_, app_, page_opened_, std::move(closing_reach));
  connect_signals();
  zoom_ = std::make_unique<KeptZoom>(view_, app_.plan.data_directory);
}

ViewOwner::~ViewOwner() {
  // It commands the parts that go below.
  command_keys_.reset();
  g_signal_handlers_disconnect_by_data(view_, this);
  load_recovery_.reset();
  navigation_.reset();
  handout_.reset();
  resend_question_.dismiss();
  document_.reset();
  find_bar_.reset();
  // Both hold on to the view's signals, and the view holds the manager.
  site_bar_.reset();
  frame_links_.reset();
  activation_.reset();
  editing_start_.reset();
}

void ViewOwner::connect_signals() {
  NavigationHooks hooks;
  hooks.open_related_window = [this] { return open_related_window(); };
  hooks.open_own_window = [this](const std::string& uri) { open_own_window(uri); };
  hooks.open_made_document = [this](const std::string& uri, const std::string& title) {
    open_made_document(uri, title);
  };
  hooks.show_answer_beside = [this](const std::string& uri, const std::string& title,
                                    const std::string& mime) {
    show_answer_beside(uri, title, mime);
  };
  hooks.become_document = [this](const std::string& filename, const std::string& uri) {
    become_document(filename, uri);
  };
  hooks.gateway_error = [this](const std::string& uri) { load_recovery_->gateway_error(uri); };
  // May come more than once for one view: it gets one window all the same.
  hooks.show_window = [this] {
    if (window_ != nullptr) return;
    build_window();
    gtk_widget_show_all(window_);
  };
  navigation_ =
      std::make_unique<ViewNavigation>(app_, view_, options_, committed_uri_, page_opened_,
                                       *activation_, *frame_links_, *handout_, std::move(hooks));
  g_signal_connect(view_, "context-menu", G_CALLBACK(context_menu_cb), this);
}

// Once per view, whatever asks for it and however often.
void ViewOwner::build_window() {
  if (window_ != nullptr) return;
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), options_.title.c_str());
  int width = options_.inner_size.width;
  int height = options_.inner_size.height;
  if (page_opened_) {
    // The size the page asked for with window.open, where it asked for one.
    // A link or a context-menu item asks for none, and the engine then
    // reports its smallest window, which no one would want.
    GdkRectangle requested{};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view_), &requested);
    bool asked =
        requested.width > SMALLEST_ENGINE_WINDOW || requested.height > SMALLEST_ENGINE_WINDOW;
    width = asked ? requested.width : PAGE_OPENED_WIDTH;
    height = asked ? requested.height : PAGE_OPENED_HEIGHT;
  }
  gtk_window_set_default_size(GTK_WINDOW(window_), width, height);
  if (options_.min_inner_size) {
    GdkGeometry geometry{};
    geometry.min_width = options_.min_inner_size->width;
    geometry.min_height = options_.min_inner_size->height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
  if (options_.centered || page_opened_) {
    gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  }
  if (!page_opened_) {
    kept_place_ = std::make_unique<KeptWindowPlace>(GTK_WINDOW(window_), app_.plan.data_directory,
                                                    options_.min_inner_size);
  }
  // Whose page this is, then the find bar, above the view; hidden, they take
  // no room.
  GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(content), site_bar_->widget(), FALSE, FALSE, 0);
  find_bar_ = std::make_unique<FindBar>(view_);
  gtk_box_pack_start(GTK_BOX(content), find_bar_->widget(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(content), GTK_WIDGET(view_), TRUE, TRUE, 0);
  // Downloads are the shared context's: the main window, which lives
  // longest, shows them all, below the page.
  if (!page_opened_) {
    downloads_bar_ = std::make_unique<DownloadsBar>();
    gtk_box_pack_start(GTK_BOX(content), downloads_bar_->widget(), FALSE, FALSE, 0);
  }
  gtk_container_add(GTK_CONTAINER(window_), content);
  cover_watch_ = std::make_unique<CoverWatch>(window_, GTK_WIDGET(view_));
  command_keys_ = std::make_unique<CommandKeys>(
      view_, window_, *find_bar_, *zoom_, printing_, *activation_,
      CommandReach{
          .page_from_form = [this] { return load_recovery_->page_from_form(); },
          .ask_before_reload =
              [this](bool bypass_cache) {
                resend_question_.ask(view_, GTK_WINDOW(window_), options_.title, bypass_cache);
              },
          .shows_document = [this] { return options_.document; },
          // The bytes shown, not the address asked again.
          .save_copy =
              [this] {
                if (document_) document_->save_copy();
              },
          .close_window = [this] { close_as_button(); },
          .quit = [this] { request_quit(app_, *this); },
          .key_for_page = [this] { turn_on_spelling(app_); },
      });
  closing_->watch_window(window_);
  {
    std::lock_guard lock(app_.windows_mutex);
    for (WindowEntry& entry : app_.windows) {
      if (entry.serial == serial_) entry.window = window_;
    }
  }
}

// The window is gone (or never came): the owner leaves the list and goes.
void ViewOwner::forget_window() {
  bool main_left = false;
  {
    std::lock_guard lock(app_.windows_mutex);
    std::erase_if(app_.windows, [&](const WindowEntry& entry) { return entry.serial == serial_; });
    main_left = std::none_of(app_.windows.begin(), app_.windows.end(),
                             [](const WindowEntry& entry) { return !entry.secondary; });
  }
  ApplicationState& app = app_;
  bool was_main = !page_opened_;
  delete this;
  if (was_main && main_left) {
    app.on_event(RunEvent::ExitRequested);
    gtk_main_quit();
    return;
  }
  window_closed(app);
}

// This window's options for a window it opens: no minimum size, centred.
WebViewWindowOptions ViewOwner::options_for_opened_window() const {
  WebViewWindowOptions options = options_;
  options.min_inner_size.reset();
  options.centered = true;
  return options;
}

WebKitWebView* ViewOwner::open_related_window() {
  ViewOwner* opened = open_view_window(app_, options_for_opened_window(), view_, true);
  return opened->view();
}

// Not related to this view: with no opener there is nothing for the two
// pages to share, and a view of its own keeps its page in a web process of
// its own, so that one page ending its process does not take both windows.
void ViewOwner::open_own_window(const std::string& uri) {
  open_view_window(app_, options_for_page_beside(uri), nullptr, true);
}

WebViewWindowOptions ViewOwner::options_for_page_beside(const std::string& uri) const {
  WebViewWindowOptions options = options_for_opened_window();
  options.url = Url{uri};
  options.inner_size = LogicalSize{PAGE_OPENED_WIDTH, PAGE_OPENED_HEIGHT};
  return options;
}

WebViewWindowOptions ViewOwner::options_for_document(const std::string& uri,
                                                     const std::string& title) const {
  WebViewWindowOptions options = options_for_page_beside(uri);
  options.title = title;
  options.document = true;
  return options;
}

// The page that made it stays as it was: the document gets a window of its
// own. The related view is loaded and shown here, since no "ready-to-show"
// comes for a view the page did not ask for.
void ViewOwner::open_made_document(const std::string& uri, const std::string& title) {
  ViewOwner* opened = open_view_window(app_, options_for_document(uri, title), view_, true);
  webkit_web_view_load_uri(opened->view(), uri.c_str());
  opened->build_window();
  gtk_widget_show_all(opened->window());
}

bool ViewOwner::take_press_of(const std::optional<std::string>& asker) {
  return activation_->spend(page::ActivationUse::FramePress, false, asker, top_origin());
}

std::optional<std::string> ViewOwner::top_origin() const { return top_origin_of(committed_uri_); }

void ViewOwner::become_document(const std::string& filename, const std::string& uri) {
  options_.document = true;
  if (!document_) make_document_window();
  document_->name_after(filename, uri);
}

void ViewOwner::make_document_window() {
  document_ = std::make_unique<DocumentWindow>(
      app_, view_, options_.title, [this](const std::string& title) {
        options_.title = title;
        if (window_ == nullptr) return;
        gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
      });
}

// The page that asked for it stays as it was, and the answer the engine
// received is what the window shows: nothing is asked for again.
void ViewOwner::show_answer_beside(const std::string& uri, const std::string& title,
                                   const std::string& mime) {
  WebViewWindowOptions options = options_for_document(uri, title);
  // The owner may be gone by the time the last byte comes; the application
  // is not.
  expect_document(app_, view_, uri, [&app = app_, options, mime](glib::BytesOwner bytes) {
    if (app.ending) return;
    open_view_window(app, options, nullptr, true, DocumentContent{std::move(bytes), mime});
  });
}

ViewOwner* owner_of(ApplicationState& app, std::uint64_t serial) {
  for (const WindowEntry& entry : app.windows) {
    if (entry.serial == serial) return entry.owner;
  }
  return nullptr;
}

ViewOwner* owner_of_view(ApplicationState& app, WebKitWebView* view) {
  for (const WindowEntry& entry : app.windows) {
    if (entry.view == view) return entry.owner;
  }
  return nullptr;
}

ViewOwner* open_view_window(ApplicationState& app, const WebViewWindowOptions& options,
                            WebKitWebView* related, bool secondary, DocumentContent content) {
  auto* owner = new ViewOwner(app, options, related, secondary);
  if (related != nullptr) return owner;  // its window comes with "ready-to-show"
  // Load first: the request travels while the window is made. And before
  // showing: shown before its first load, the view's web process is taken for
  // one without a visible page, and the engine then pings it over IPC 20 s
  // after the load and again after every doubled interval, waking both
  // processes while the page sits idle in plain view.
  if (content.bytes && owner->document_) {
    owner->document_->show(std::move(content.bytes), content.mime, options.url.text);
  } else {
    webkit_web_view_load_uri(owner->view(), options.url.text.c_str());
  }
  owner->build_window();
  gtk_widget_show_all(owner->window());
  return owner;
}

}  // namespace shell
