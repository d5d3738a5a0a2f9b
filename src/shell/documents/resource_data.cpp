/*
 * Ends an asynchronous read of a web resource, handing its buffer to a GBytes without a copy and
 * reducing the error to whether the read was cancelled.
 */
#include "shell/documents/resource_data.h"

#include "glib/error_owner.h"

namespace shell {

ResourceData finish_resource_data(GObject* resource, GAsyncResult* result) {
  glib::ErrorOwner error;
  gsize length = 0;
  guchar* bytes = webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(resource), result,
                                                      &length, error.out());
  ResourceData data;
  if (bytes != nullptr) data.bytes.reset(g_bytes_new_take(bytes, length));
  // A null error simply does not match, so a successful read needs no separate case.
  data.cancelled = g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED);
  return data;
}

}  // namespace shell
