#include "base/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace base {

void fatal_error(std::string_view message, std::source_location where) {
  // One write keeps the line whole when several threads fail at once.
  std::string line(message);
  line += "\n  at ";
  line += where.file_name();
  line += ':';
  line += std::to_string(where.line());
  line += " (";
  line += where.function_name();
  line += ")\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  std::abort();
}

}  // namespace base
