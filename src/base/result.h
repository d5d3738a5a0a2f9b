#pragma once

#include <string>
#include <utility>
#include <variant>

namespace base {

// A recoverable failure with a printable description.
struct Error {
  std::string description;
};

// A value or an Error. GCC 12 has no std::expected in C++20, so this small
// stand-in carries recoverable failures as values.
template <typename T>
class Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  const Error& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

using Status = Result<std::monostate>;

inline Status success() { return Status(std::monostate{}); }

}  // namespace base
