// Delivers notifications under the environment it was started with, waits
// until its standard input closes, lets every delivery task finish and exits
// with status 0. Its parent checks what it wrote (nothing, when all is well).
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "drain_worker_pool.h"
#include "notify/deliver_notification.h"

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 1;
  using namespace std::string_literals;
  // Texts that a careless sender would get wrong: markup, multi-byte text,
  // invalid UTF-8, an embedded NUL, nothing at all.
  const std::vector<notify::NotificationContent> contents = {
      {"<b>Pedido</b> & <i>factura</i>", "Cotización: «ventana» — año ñ"},
      {"caf\xC3", "fin\xFF"},
      {"antes\0después"s, "a\0b"s},
      {"", ""},
  };
  for (int i = 0; i < count; ++i) {
    notify::deliver_notification(contents[static_cast<std::size_t>(i) % contents.size()]);
  }
  char buffer[64];
  while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
  }
  notify_test::drain_worker_pool();
  return 0;
}
