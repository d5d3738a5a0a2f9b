#pragma once

#include <glib.h>

#include <memory>

#include "glib/free_with.h"

namespace glib {

inline void free_string(char* text) { g_free(text); }

// A string that a g_ function returned for the caller to free.
using StringOwner = std::unique_ptr<char, FreeWith<char, free_string>>;

}  // namespace glib
