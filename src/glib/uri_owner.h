#pragma once

#include <glib.h>

#include <memory>

#include "glib/free_with.h"

namespace glib {

// A parsed GUri whose reference we own.
using UriOwner = std::unique_ptr<GUri, FreeWith<GUri, g_uri_unref>>;

}  // namespace glib
