#include "shell/engine_tuning.h"

#include "shell/webkit_owners.h"

namespace shell {
namespace {

// One site's pages and assets, visited over and over: the engine's document
// browser model keeps a smaller in-memory cache of them than its default web
// browser model. Only how much is kept differs, never what the page gets.
constexpr WebKitCacheModel CACHE_MODEL = WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER;

// The web process frees caches and collects garbage when its memory passes
// the engine's thresholds (a third and a half of this limit, by default);
// without a limit of ours they sit at fractions of the machine's memory and
// are never reached. No kill threshold: the page is never ended for its size.
constexpr guint WEB_PROCESS_MEMORY_LIMIT_MB = 256;

}  // namespace

WebKitWebContext* new_tuned_web_context(WebKitWebsiteDataManager* data_manager) {
  MemoryPressureSettingsOwner pressure(webkit_memory_pressure_settings_new());
  webkit_memory_pressure_settings_set_memory_limit(pressure.get(), WEB_PROCESS_MEMORY_LIMIT_MB);
  // The context copies the settings.
  auto* context =
      WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data_manager,
                                      "memory-pressure-settings", pressure.get(), nullptr));
  webkit_web_context_set_cache_model(context, CACHE_MODEL);
  return context;
}

}  // namespace shell
