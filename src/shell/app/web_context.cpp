#include "shell/app/web_context.h"

#include <string>
#include <string_view>
#include <vector>

#include "glib/object_owner.h"
#include "glib/uri_owner.h"
#include "page/spelling_languages.h"
#include "shell/app/application_state.h"
#include "shell/app/engine_tuning.h"

namespace shell {
namespace {

WebKitWebContext* new_web_context(const WebContextPlan& plan) {
  if (!plan.data_directory) {
    auto ephemeral = glib::adopt_object(webkit_website_data_manager_new_ephemeral());
    return new_tuned_web_context(ephemeral.get());
  }
  const std::string& directory = *plan.data_directory;
  auto data_manager = glib::adopt_object(
      webkit_website_data_manager_new("base-data-directory", directory.c_str(),
                                      "base-cache-directory", directory.c_str(), nullptr));
  std::string cookie_file = directory + "/cookies";
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(data_manager.get()), cookie_file.c_str(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return new_tuned_web_context(data_manager.get());
}

std::string_view environment_value(const char* name) {
  const char* value = g_getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

// Misspellings are marked as the user types and the field's menu suggests
// words, in the user's language and in Spanish.
void turn_on_spelling(ApplicationState& app) {
  if (app.web_context == nullptr ||
      webkit_web_context_get_spell_checking_enabled(app.web_context)) {
    return;
  }
  std::vector<std::string> languages = page::spelling_languages(
      {environment_value("LC_ALL"), environment_value("LC_MESSAGES"), environment_value("LANG")});
  std::vector<const char*> names;
  for (const std::string& language : languages) names.push_back(language.c_str());
  names.push_back(nullptr);
  webkit_web_context_set_spell_checking_enabled(app.web_context, TRUE);
  webkit_web_context_set_spell_checking_languages(app.web_context, names.data());
}

WebKitWebContext* shared_web_context(ApplicationState& app) {
  if (app.web_context != nullptr) return app.web_context;
  if (app.plan_web_context) app.plan = app.plan_web_context();
  app.web_context = new_web_context(app.plan);
  // Before the context's first web process exists.
  webkit_web_context_set_sandbox_enabled(app.web_context, app.plan.sandbox);
  install_downloads(app);
  // The service's name is resolved while the rest of the window is made, not
  // in front of the first request.
  glib::UriOwner service(
      g_uri_parse(app.behaviour.service_origin.c_str(), G_URI_FLAGS_NONE, nullptr));
  if (service && g_uri_get_host(service.get()) != nullptr) {
    webkit_web_context_prefetch_dns(app.web_context, g_uri_get_host(service.get()));
  }
  return app.web_context;
}

}  // namespace shell
