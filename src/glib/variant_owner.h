#pragma once

#include <glib.h>

#include <memory>

#include "glib/free_with.h"

namespace glib {

// A GVariant whose reference we own (after g_variant_ref_sink for a floating one).
using VariantOwner = std::unique_ptr<GVariant, FreeWith<GVariant, g_variant_unref>>;

}  // namespace glib
