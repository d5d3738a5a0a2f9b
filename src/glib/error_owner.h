#pragma once

#include <glib.h>

#include <string>
#include <utility>

namespace glib {

// Owns the GError that a GLib call may report through out().
class ErrorOwner {
 public:
  ErrorOwner() = default;
  ErrorOwner(const ErrorOwner&) = delete;
  ErrorOwner& operator=(const ErrorOwner&) = delete;
  ErrorOwner(ErrorOwner&& other) noexcept : error_(std::exchange(other.error_, nullptr)) {}
  ErrorOwner& operator=(ErrorOwner&&) = delete;
  ~ErrorOwner() { g_clear_error(&error_); }

  // For the GError** argument; any error held before is freed first.
  GError** out() {
    g_clear_error(&error_);
    return &error_;
  }
  const GError* get() const { return error_; }
  explicit operator bool() const { return error_ != nullptr; }
  std::string message() const { return error_ != nullptr ? error_->message : "unknown error"; }
  bool matches(GQuark domain, int code) const { return g_error_matches(error_, domain, code); }

 private:
  GError* error_ = nullptr;
};

}  // namespace glib
