#pragma once

#include <glib.h>

#include <memory>

#include "glib/free_with.h"

namespace glib {

// A GBytes whose reference we own.
using BytesOwner = std::unique_ptr<GBytes, FreeWith<GBytes, g_bytes_unref>>;

}  // namespace glib
