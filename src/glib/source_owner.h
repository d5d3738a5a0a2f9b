#pragma once

#include <glib.h>

#include <utility>

namespace glib {

// Owns a main-loop source attached to the default context by its id: the
// source is removed when the owner goes, unless it has already run out
// (its callback returned G_SOURCE_REMOVE, after which call forget()).
class SourceOwner {
 public:
  SourceOwner() = default;
  explicit SourceOwner(guint id) : id_(id) {}
  SourceOwner(const SourceOwner&) = delete;
  SourceOwner& operator=(const SourceOwner&) = delete;
  SourceOwner(SourceOwner&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  SourceOwner& operator=(SourceOwner&& other) noexcept {
    if (this != &other) {
      reset();
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  ~SourceOwner() { reset(); }

  explicit operator bool() const { return id_ != 0; }
  void reset() {
    if (id_ != 0) g_source_remove(std::exchange(id_, 0));
  }
  // The source has removed itself: nothing is left to remove.
  void forget() { id_ = 0; }

 private:
  guint id_ = 0;
};

}  // namespace glib
