#pragma once

#include <glib-object.h>

#include <utility>

namespace glib {

// The sole owner of one reference to a GObject. adopt() takes over a
// reference the caller was given (transfer full); take() adds a reference of
// its own to an object it was only lent (transfer none).
template <typename T>
class ObjectOwner {
 public:
  ObjectOwner() = default;
  static ObjectOwner adopt(T* object) { return ObjectOwner(object); }
  static ObjectOwner take(T* object) {
    if (object != nullptr) g_object_ref(object);
    return ObjectOwner(object);
  }

  ObjectOwner(const ObjectOwner&) = delete;
  ObjectOwner& operator=(const ObjectOwner&) = delete;
  ObjectOwner(ObjectOwner&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ObjectOwner& operator=(ObjectOwner&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  ~ObjectOwner() { reset(); }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // Hands the reference to the caller.
  T* release() { return std::exchange(object_, nullptr); }
  void reset() {
    if (object_ != nullptr) g_object_unref(std::exchange(object_, nullptr));
  }

 private:
  explicit ObjectOwner(T* object) : object_(object) {}
  T* object_ = nullptr;
};

template <typename T>
ObjectOwner<T> adopt_object(T* object) {
  return ObjectOwner<T>::adopt(object);
}

template <typename T>
ObjectOwner<T> take_object(T* object) {
  return ObjectOwner<T>::take(object);
}

}  // namespace glib
