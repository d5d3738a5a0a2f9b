#pragma once

namespace glib {

// A deleter for std::unique_ptr that calls GLib's own free function.
template <typename T, void (*Free)(T*)>
struct FreeWith {
  void operator()(T* value) const { Free(value); }
};

}  // namespace glib
