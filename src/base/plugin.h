#pragma once

#include <functional>
#include <map>
#include <string>

#include "base/result.h"

namespace base {

// One page-to-native request addressed to a plugin's operation. The arguments
// are the JSON text that the page passed.
struct PageRequest {
  std::string operation;
  std::string arguments_json;
};

// A handler answers with JSON text, or with an error whose description the
// page receives as the rejection of its request.
using RequestHandler = std::function<Result<std::string>(const PageRequest&)>;

// A facility registered under a name: a script run at document start in each
// top-level document, and handlers reached as "plugin:<name>|<operation>".
struct Plugin {
  std::string name;
  std::string page_script;
  std::map<std::string, RequestHandler> handlers;
};

}  // namespace base
