#include "feed/desktop_proxy.h"

#include <gio/gio.h>

#include "glib/error_owner.h"

namespace feed {

std::vector<std::string> desktop_proxies_for(const std::string& url) {
  glib::ErrorOwner error;
  // The default resolver belongs to GIO and lives as long as the process.
  gchar** proxies =
      g_proxy_resolver_lookup(g_proxy_resolver_get_default(), url.c_str(), nullptr, error.out());
  std::vector<std::string> found;
  for (gchar** proxy = proxies; proxy != nullptr && *proxy != nullptr; ++proxy) {
    found.emplace_back(*proxy);
  }
  g_strfreev(proxies);
  return found;
}

}  // namespace feed
