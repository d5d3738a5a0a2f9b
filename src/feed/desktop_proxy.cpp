#include "feed/desktop_proxy.h"

#include <gio/gio.h>

#include <memory>

#include "glib/error_owner.h"
#include "glib/free_with.h"
#include "glib/object_owner.h"

namespace feed {
namespace {

using ContextOwner =
    std::unique_ptr<GMainContext, glib::FreeWith<GMainContext, g_main_context_unref>>;
using SourceOwner = std::unique_ptr<GSource, glib::FreeWith<GSource, g_source_unref>>;

void lookup_finished(GObject*, GAsyncResult* result, gpointer data) {
  *static_cast<GAsyncResult**>(data) = G_ASYNC_RESULT(g_object_ref(result));
}

gboolean cancel_lookup(gpointer data) {
  g_cancellable_cancel(static_cast<GCancellable*>(data));
  return G_SOURCE_REMOVE;
}

}  // namespace

std::vector<std::string> desktop_proxies_for(const std::string& url,
                                             std::chrono::milliseconds limit) {
  // The default resolver belongs to GIO and lives as long as the process. It
  // hears of changed desktop settings on the context that is current when it
  // is made: take it before ours, which goes when the lookup ends.
  GProxyResolver* resolver = g_proxy_resolver_get_default();
  // A resolver may fetch a configuration script from the network: the lookup
  // runs on a context of our own and is cancelled at the limit.
  ContextOwner context(g_main_context_new());
  g_main_context_push_thread_default(context.get());
  auto cancellable = glib::adopt_object(g_cancellable_new());
  SourceOwner timer(g_timeout_source_new(static_cast<guint>(limit.count())));
  g_source_set_callback(timer.get(), cancel_lookup, cancellable.get(), nullptr);
  g_source_attach(timer.get(), context.get());

  GAsyncResult* raw = nullptr;
  g_proxy_resolver_lookup_async(resolver, url.c_str(), cancellable.get(), lookup_finished, &raw);
  while (raw == nullptr) g_main_context_iteration(context.get(), TRUE);
  g_source_destroy(timer.get());
  auto result = glib::adopt_object(raw);

  glib::ErrorOwner error;
  gchar** proxies = g_proxy_resolver_lookup_finish(resolver, result.get(), error.out());
  std::vector<std::string> found;
  for (gchar** proxy = proxies; proxy != nullptr && *proxy != nullptr; ++proxy) {
    found.emplace_back(*proxy);
  }
  g_strfreev(proxies);
  result.reset();
  g_main_context_pop_thread_default(context.get());
  return found;
}

}  // namespace feed
