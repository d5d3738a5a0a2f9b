#include "shell/engine_tuning.h"

namespace shell {
namespace {

// One site's pages and assets, visited over and over: the engine's document
// browser model keeps a smaller in-memory cache of them than its default web
// browser model. Only how much is kept differs, never what the page gets.
constexpr WebKitCacheModel CACHE_MODEL = WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER;

// No memory limit for the web process: with one, the process measures itself
// on a timer and, while above a third of the limit, frees caches and collects
// garbage at every measurement, idle or not. The application's pages sit above
// any limit low enough to matter, so that would be a wake-up and a collection
// every half-minute all day, for a few MiB.

}  // namespace

WebKitWebContext* new_tuned_web_context(WebKitWebsiteDataManager* data_manager) {
  auto* context = WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data_manager, nullptr));
  webkit_web_context_set_cache_model(context, CACHE_MODEL);
  return context;
}

}  // namespace shell
