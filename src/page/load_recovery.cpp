#include "page/load_recovery.h"

#include <algorithm>

namespace page {
namespace {

constexpr unsigned MAX_DELAY_SECONDS = 60;

std::string escape_html(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string_view explanation(LoadFailure failure) {
  switch (failure) {
    case LoadFailure::Offline:
      return "Parece que no hay conexión a internet. Comprueba la red.";
    case LoadFailure::NotFound:
      return "No se encontró el servidor. Comprueba la conexión a internet.";
    case LoadFailure::Refused:
      return "El servidor no responde en este momento.";
    case LoadFailure::Certificate:
      return "No se pudo comprobar que la conexión sea segura, así que no se ha abierto.";
    case LoadFailure::Other:
      break;
  }
  return "Ocurrió un problema de red al abrir la aplicación.";
}

}  // namespace

unsigned retry_delay_seconds(unsigned failures) {
  if (failures <= 1) return 1;
  if (failures > 7) return MAX_DELAY_SECONDS;
  return std::min(MAX_DELAY_SECONDS, 1u << (failures - 1));
}

unsigned crash_reload_delay_seconds(unsigned recent_crashes) {
  if (recent_crashes <= 1) return 0;
  return retry_delay_seconds(recent_crashes - 1) * 2;
}

std::string load_failure_page(std::string_view uri, LoadFailure failure) {
  std::string target = escape_html(uri);
  std::string page =
      "<!doctype html><html lang=\"es\"><head><meta charset=\"utf-8\">"
      "<title>Vidrana</title><style>"
      "body{font-family:sans-serif;background:#f5f6f8;color:#222;display:flex;"
      "align-items:center;justify-content:center;height:100vh;margin:0}"
      "main{max-width:34em;text-align:center}"
      "button{font-size:1em;padding:.6em 1.6em;border-radius:6px;border:0;"
      "background:#1f5fbf;color:#fff;cursor:pointer}"
      "</style></head><body><main><h1>No se puede abrir Vidrana</h1><p>";
  page += escape_html(explanation(failure));
  page +=
      "</p><p>Se volverá a intentar automáticamente.</p>"
      "<p><button id=\"reintentar\" data-uri=\"";
  page += target;
  page +=
      "\" onclick=\"location.href=this.dataset.uri\">Reintentar</button></p>"
      "</main></body></html>";
  return page;
}

}  // namespace page
