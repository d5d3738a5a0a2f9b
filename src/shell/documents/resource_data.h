#pragma once

// Inside the shell only: the end of reading a web resource's bytes.

#include <webkit2/webkit2.h>

#include "glib/bytes_owner.h"

namespace shell {

// What webkit_web_resource_get_data gave: the bytes, or none when the read
// failed. `cancelled` says the read was given up, so whoever asked may be gone.
struct ResourceData {
  glib::BytesOwner bytes;
  bool cancelled = false;
};

ResourceData finish_resource_data(GObject* resource, GAsyncResult* result);

}  // namespace shell
