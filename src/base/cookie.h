#pragma once

#include <string>

namespace base {

// One cookie as a web view would send it: the name and the value, nothing of
// its scope or lifetime.
struct Cookie {
  std::string name;
  std::string value;
};

}  // namespace base
