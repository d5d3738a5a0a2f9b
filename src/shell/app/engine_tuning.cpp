#include "shell/app/engine_tuning.h"

#include "shell/webkit_owners.h"

namespace shell {
namespace {

// One site's pages and assets, visited over and over: the engine's document
// browser model keeps a smaller in-memory cache of them than its default web
// browser model. Only how much is kept differs, never what the page gets.
constexpr WebKitCacheModel CACHE_MODEL = WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER;

// The web process measures itself once a minute. Above a third of the limit
// the engine frees its caches and collects garbage at each measurement, above
// three quarters all it can. A freshly loaded page of the application stays
// well below a third, so there this costs one timer a minute; a day of in-app
// navigation grows the process past it, and from then on the releases keep it
// smaller. The page is never killed over memory: it holds what the user typed.
constexpr unsigned WEB_PROCESS_MEMORY_LIMIT_MB = 400;
constexpr double FREE_CACHES_ABOVE = 1.0 / 3;
constexpr double FREE_EVERYTHING_ABOVE = 0.75;
constexpr double MEASURE_EVERY_SECONDS = 60;

MemoryPressureSettingsOwner web_process_memory_settings() {
  MemoryPressureSettingsOwner settings(webkit_memory_pressure_settings_new());
  webkit_memory_pressure_settings_set_memory_limit(settings.get(), WEB_PROCESS_MEMORY_LIMIT_MB);
  // Each threshold is checked against the other's current value: raise the
  // upper one first.
  webkit_memory_pressure_settings_set_strict_threshold(settings.get(), FREE_EVERYTHING_ABOVE);
  webkit_memory_pressure_settings_set_conservative_threshold(settings.get(), FREE_CACHES_ABOVE);
  webkit_memory_pressure_settings_set_kill_threshold(settings.get(), 0);
  webkit_memory_pressure_settings_set_poll_interval(settings.get(), MEASURE_EVERY_SECONDS);
  return settings;
}

}  // namespace

WebKitWebContext* new_tuned_web_context(WebKitWebsiteDataManager* data_manager) {
  const auto memory = web_process_memory_settings();
  auto* context =
      WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data_manager,
                                      "memory-pressure-settings", memory.get(), nullptr));
  webkit_web_context_set_cache_model(context, CACHE_MODEL);
  return context;
}

}  // namespace shell
