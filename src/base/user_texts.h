/*
 * Supplies the program's Spanish wording as compile-time string views and as small functions that
 * put names and numbers into a sentence. The views refer to string literals, so they stay valid
 * for the whole run; the functions return a new std::string that owns its text, so an argument may
 * be a temporary. Nothing here keeps state or checks its input: names go in exactly as given, and
 * a caller that shows the result as markup must escape it. Where a function chooses between
 * singular and plural, exactly 1 takes the singular and every other count, 0 included, the plural.
 */
#pragma once

// Every sentence the user sees, in Spanish, in one place so that they can be
// read and reviewed together. Names and numbers go in through the small
// functions below; the product name is passed in, never written out here.

#include <cstddef>
#include <string>
#include <string_view>

namespace texts {

// Our page in place of a page that could not be loaded.
inline std::string load_failure_heading(std::string_view product) {
  // The view is copied into a std::string first because C++20 has no operator+ between a literal
  // and a string_view.
  return "No se puede abrir " + std::string(product);
}
inline constexpr std::string_view LOAD_FAILURE_OFFLINE =
    "Parece que no hay conexión a internet. Comprueba la red.";
inline constexpr std::string_view LOAD_FAILURE_NOT_FOUND =
    "No se encontró el servidor. Comprueba la conexión a internet.";
inline constexpr std::string_view LOAD_FAILURE_REFUSED = "El servidor no responde en este momento.";
// Names no cause, so it suits a certificate problem that none of the four specific sentences below
// describes.
inline constexpr std::string_view LOAD_FAILURE_CERTIFICATE =
    "No se pudo comprobar que la conexión sea segura, así que no se ha abierto.";
// The certificate's own problem, when the connection says which.
inline constexpr std::string_view LOAD_FAILURE_CERTIFICATE_UNKNOWN_ISSUER =
    "El certificado del servidor lo emitió una entidad que este equipo no reconoce, así que no "
    "se ha abierto. Puede que la red que usas (la wifi de un hotel o de una empresa, por ejemplo) "
    "intercepte la conexión: prueba con otra red.";
// The compiler joins adjacent literals with nothing between them, so the space before a closing
// quote is what separates the words or sentences across the break.
inline constexpr std::string_view LOAD_FAILURE_CERTIFICATE_DATE =
    "El certificado del servidor está caducado o aún no es válido, así que no se ha abierto. "
    "Comprueba que la fecha y la hora de este equipo sean correctas.";
inline constexpr std::string_view LOAD_FAILURE_CERTIFICATE_OTHER_NAME =
    "El certificado del servidor es para otro nombre, no para esta dirección, así que no se ha "
    "abierto. Puede que la red que usas desvíe la conexión: prueba con otra red.";
inline constexpr std::string_view LOAD_FAILURE_CERTIFICATE_REVOKED =
    "El certificado del servidor fue revocado por quien lo emitió, así que no se ha abierto.";
inline constexpr std::string_view LOAD_FAILURE_OTHER =
    "Ocurrió un problema de red al abrir la aplicación.";
// Quotes the label held in RETRY_BUTTON, as does LOAD_FAILURE_FORM_NOT_RESENT. Rename the button
// and both sentences must change with it, since nothing ties them together.
inline constexpr std::string_view LOAD_FAILURE_CRASHED =
    "La página dejó de funcionar varias veces seguidas, así que no se ha vuelto a cargar sola. "
    "Pulsa «Reintentar» cuando quieras abrirla de nuevo.";
inline constexpr std::string_view LOAD_FAILURE_FORM_NOT_RESENT =
    "La página dejó de funcionar. Se abrió al enviar un formulario, así que no se ha vuelto a "
    "cargar sola para no enviarlo dos veces. Pulsa «Reintentar» para abrir la dirección sin "
    "reenviarlo.";
inline constexpr std::string_view LOAD_FAILURE_RETRYING = "Se volverá a intentar automáticamente.";
inline constexpr std::string_view RETRY_BUTTON = "Reintentar";

// Reloading a page that came from a form would send the form again.
inline constexpr std::string_view RESEND_FORM_QUESTION = "¿Enviar el formulario otra vez?";
inline constexpr std::string_view RESEND_FORM_DETAIL =
    "Esta página se abrió al enviar un formulario. Si la vuelves a cargar, se enviará de nuevo y "
    "puede repetirse lo que hizo, como un pago o un pedido.";
// The underscore marks the letter after it, here R, as the underlined one. Such a label needs a
// widget that reads the mark; elsewhere the underscore would appear as typed.
inline constexpr std::string_view RESEND_BUTTON = "_Reenviar";

// The window of a document the page made and left unnamed.
inline constexpr std::string_view UNTITLED_DOCUMENT = "Documento sin título";

// One download.
inline constexpr std::string_view UNNAMED_DOWNLOAD = "descarga";  // a file name
inline constexpr std::string_view DOWNLOAD_FINISHED_TITLE = "Descarga completada";
inline std::string download_finished_body(std::string_view name) {
  // The quotation marks are added here, so the name comes without them: "plano.pdf" gives
  // "«plano.pdf» se guardó en la carpeta de descargas."
  return "«" + std::string(name) + "» se guardó en la carpeta de descargas.";
}
inline constexpr std::string_view DOWNLOAD_FAILED_TITLE = "La descarga falló";
inline std::string download_failed_body(std::string_view name) {
  return "No se pudo descargar «" + std::string(name) + "». Vuelve a intentarlo.";
}

// Several downloads that ended close together, in one notification.
inline std::string downloads_finished_title(unsigned finished) {
  // The singular is a whole sentence of its own because noun and participle both change: 1 gives
  // "1 descarga completada", 3 gives "3 descargas completadas".
  if (finished == 1) return "1 descarga completada";
  return std::to_string(finished) + " descargas completadas";
}
inline std::string downloads_failed_title(unsigned failed) {
  if (failed == 1) return "1 descarga falló";
  return std::to_string(failed) + " descargas fallaron";
}
// The verb has to agree with the number of files saved, and as these are plain constants the
// caller picks between this one and DOWNLOADS_SAVED_MANY.
inline constexpr std::string_view DOWNLOADS_SAVED_ONE = "Se guardó en la carpeta de descargas.";
inline constexpr std::string_view DOWNLOADS_SAVED_MANY = "Se guardaron en la carpeta de descargas.";
// Meant for at least one failure: 0 would still produce "0 descargas fallaron; vuelve a
// intentarlo."
inline std::string downloads_also_failed(unsigned failed) {
  if (failed == 1) return "1 descarga falló; vuelve a intentarlo.";
  return std::to_string(failed) + " descargas fallaron; vuelve a intentarlo.";
}
inline constexpr std::string_view DOWNLOADS_TRY_AGAIN = "Vuelve a intentarlo.";

// The downloads bar at the foot of the main window.
inline constexpr std::string_view PROGRESS_OF = "de";  // "1,2 MB de 5,0 MB"
// The duration arrives already worded, unit included: "3 min" gives "quedan 3 min".
inline std::string time_left(std::string_view duration) {
  return "quedan " + std::string(duration);
}
inline constexpr std::string_view DOWNLOAD_ROW_FINISHED = "Completada";
// Same words as DOWNLOAD_FAILED_TITLE but a separate constant, so changing one leaves the other as
// it was.
inline constexpr std::string_view DOWNLOAD_ROW_FAILED = "La descarga falló";
inline constexpr std::string_view DOWNLOAD_ROW_CANCELLED = "Cancelada";
// Carries no underlined letter, unlike CANCEL_BUTTON with the same word, so the two are not
// interchangeable.
inline constexpr std::string_view DOWNLOAD_CANCEL_BUTTON = "Cancelar";
inline constexpr std::string_view DOWNLOAD_OPEN_BUTTON = "Abrir";
inline constexpr std::string_view DOWNLOAD_SHOW_BUTTON = "Mostrar en la carpeta";
inline constexpr std::string_view DOWNLOAD_DISMISS_TOOLTIP = "Quitar de la lista";

// A site that starts several downloads by itself.
inline std::string several_downloads_question(std::string_view site) {
  return "¿Permitir que «" + std::string(site) + "» descargue varios archivos?";
}
// Promises how long the answer holds, so a change in how long it is remembered must change this
// sentence too.
inline constexpr std::string_view SEVERAL_DOWNLOADS_DETAIL =
    "La página intenta descargar varios archivos seguidos sin que hayas hecho clic. "
    "La respuesta vale hasta que cierres la aplicación.";
inline constexpr std::string_view BLOCK_BUTTON = "_Bloquear";
inline constexpr std::string_view ALLOW_BUTTON = "_Permitir";

// Handing an address to another application.
inline std::string handout_question(std::string_view scheme, std::string_view application) {
  // The colon is added here, so the scheme comes without one: "mailto" and "Correo" give "¿Abrir
  // el enlace «mailto:» con Correo?"
  return "¿Abrir el enlace «" + std::string(scheme) + ":» con " + std::string(application) + "?";
}
inline constexpr std::string_view HANDOUT_DETAIL =
    "La página quiere abrir un enlace en otra aplicación.";
inline std::string no_application_notice(std::string_view scheme) {
  return "No hay ninguna aplicación para abrir enlaces «" + std::string(scheme) + ":»";
}
inline constexpr std::string_view CANCEL_BUTTON = "_Cancelar";
inline constexpr std::string_view OPEN_BUTTON = "_Abrir";
inline constexpr std::string_view ACCEPT_BUTTON = "_Aceptar";

// Leaving a page that objects (its beforeunload).
inline constexpr std::string_view LEAVE_PAGE_QUESTION = "¿Salir de esta página?";
inline constexpr std::string_view LEAVE_PAGE_DETAIL =
    "Es posible que no se guarden los cambios que has hecho.";
inline constexpr std::string_view STAY_BUTTON = "_Quedarse";
inline constexpr std::string_view LEAVE_BUTTON = "_Salir";

// Closing the application while files are still downloading.
inline std::string downloads_in_flight_question(std::size_t count) {
  // One download is worded without a digit. A count of 0 would read "Hay 0 descargas en curso", so
  // the question makes sense only while something is downloading.
  if (count == 1) return "Hay una descarga en curso";
  return "Hay " + std::to_string(count) + " descargas en curso";
}
inline std::string downloads_in_flight_detail(std::size_t count) {
  // The count is not shown and only selects the agreement ("cancelará", "ella" or "cancelarán",
  // "ellas"), so it should be the same count that the question was given.
  if (count == 1) return "Si sales ahora, se cancelará y no se guardará nada de ella.";
  return "Si sales ahora, se cancelarán y no se guardará nada de ellas.";
}
inline constexpr std::string_view WAIT_FOR_DOWNLOADS_BUTTON = "_Esperar";
// Underlines the S of "salir" in mid-label, which keeps it apart from the E of
// WAIT_FOR_DOWNLOADS_BUTTON.
inline constexpr std::string_view CANCEL_DOWNLOADS_AND_LEAVE_BUTTON = "Cancelar y _salir";

// The web view's context menu. No two items that can share a menu share
// their underlined letter.
inline constexpr std::string_view MENU_OPEN_LINK = "_Abrir el enlace";
inline constexpr std::string_view MENU_OPEN_LINK_IN_NEW_WINDOW = "Abrir en una _ventana nueva";
inline constexpr std::string_view MENU_OPEN_LINK_IN_BROWSER = "Abrir en el _navegador";
// Underlines E because C belongs to MENU_COPY. Before moving a mark, compare the letter with those
// of the whole group.
inline constexpr std::string_view MENU_COPY_LINK_ADDRESS = "Copiar la dirección del _enlace";
inline constexpr std::string_view MENU_DOWNLOAD_LINK = "_Descargar el archivo enlazado";
inline constexpr std::string_view MENU_COPY_IMAGE = "Copiar la _imagen";
inline constexpr std::string_view MENU_SAVE_IMAGE = "_Guardar la imagen";
inline constexpr std::string_view MENU_COPY_IMAGE_ADDRESS = "Copiar la di_rección de la imagen";
// P is also the letter of MENU_PASTE, the one repeat in this group, so these two items must not
// appear in the same menu.
inline constexpr std::string_view MENU_PRINT = "Im_primir…";
inline constexpr std::string_view MENU_IGNORE_SPELLING = "Ignorar esta pala_bra";
inline constexpr std::string_view MENU_LEARN_SPELLING = "Añadir al dicci_onario";
inline constexpr std::string_view MENU_CUT = "Cor_tar";
inline constexpr std::string_view MENU_COPY = "_Copiar";
inline constexpr std::string_view MENU_PASTE = "_Pegar";
inline constexpr std::string_view MENU_PASTE_AS_PLAIN_TEXT = "Pegar como te_xto sin formato";
// Underlines L, as E is taken by MENU_COPY_LINK_ADDRESS.
inline constexpr std::string_view MENU_DELETE = "E_liminar";
inline constexpr std::string_view MENU_SELECT_ALL = "_Seleccionar todo";

// Printing and the find bar.
inline constexpr std::string_view UNTITLED_PRINT = "documento";  // a file name
inline constexpr std::string_view FIND_PLACEHOLDER = "Buscar en la página";
inline constexpr std::string_view FIND_NO_MATCHES = "Sin coincidencias";
inline std::string find_position(unsigned current, unsigned count, bool more) {
  // With `more` set, the count is a lower bound rather than the total: 3, 100 and true give "3 de
  // más de 100", while false gives "3 de 100". No matches at all has its own text,
  // FIND_NO_MATCHES.
  return std::to_string(current) + " de " + (more ? "más de " : "") + std::to_string(count);
}
// Names the keys themselves, so this and the next tooltip must follow any change of shortcut.
inline constexpr std::string_view FIND_PREVIOUS_TOOLTIP = "Anterior (Mayús+F3)";
inline constexpr std::string_view FIND_NEXT_TOOLTIP = "Siguiente (F3)";

// Files dropped onto the page.
inline constexpr std::string_view DROP_TOO_BIG_TITLE = "No se han entregado los archivos";
// The bound is in whole MiB, not bytes: 64 gives "más de 64 MiB en total".
inline std::string drop_too_big_detail(unsigned bound_mib) {
  return "Lo que has soltado ocupa más de " + std::to_string(bound_mib) +
         " MiB en total. Suelta menos archivos de una vez, o archivos más pequeños.";
}
inline constexpr std::string_view DROP_UNREADABLE_TITLE = "No se pudieron leer los archivos";
// Tells the user that one unreadable file withholds the whole drop, so it is true only while
// delivery is all or nothing.
inline constexpr std::string_view DROP_UNREADABLE_DETAIL =
    "Alguno de los archivos soltados no se pudo leer, así que la página no ha recibido ninguno.";

// The web processes run unconfined.
inline constexpr std::string_view NO_SANDBOX_NOTE =
    "vidrana-desktop: este sistema no permite aislar el contenido web (bubblewrap no puede "
    "crear sus espacios de nombres); se muestra sin aislar";

// Lines on standard error about the data directory at start.
inline std::string data_directory_refused(std::string_view path, std::string_view why) {
  // `why` continues the sentence straight after the path, so it must be a lowercase phrase with a
  // verb and no full stop, like FOREIGN_DIRECTORY. No line break is added at the end.
  return "vidrana-desktop: " + std::string(path) + " " + std::string(why) +
         ": no se toca y la sesión no se guardará al cerrar";
}
inline std::string cannot_open_reason(std::string_view system_error) {
  // Yields a phrase in the form that data_directory_refused takes as `why`; the system's text goes
  // in brackets, in whatever language it came.
  return "no se puede abrir (" + std::string(system_error) + ")";
}
inline constexpr std::string_view LINK_TO_FOREIGN_DIRECTORY =
    "es un enlace a algo que no es un directorio propio";
inline constexpr std::string_view FOREIGN_DIRECTORY = "no es un directorio propio";
inline std::string cookie_store_moved_aside(std::string_view path, std::string_view aside) {
  // `aside` is the store's new path, as config::move_cookie_store_aside returns it;
  // cookie_store_not_moved suits the case where that returns nothing.
  return "vidrana-desktop: el almacén de cookies " + std::string(path) +
         " estaba dañado; se ha apartado como " + std::string(aside);
}
inline std::string cookie_store_not_moved(std::string_view path) {
  return "vidrana-desktop: el almacén de cookies " + std::string(path) +
         " está dañado y no se ha podido apartar";
}

// The feed's summary notification when a cycle brings more than it shows.
inline std::string more_notifications(std::size_t more) {
  // `more` counts only the notifications left out, not the total: 7 brought and 3 shown means
  // passing 4.
  return "Y " + std::to_string(more) + " notificaciones más\u2026";
}

// The bar that names another site's page in a window of ours.
inline constexpr std::string_view SITE_NOT_SECURE = "conexión no segura";
inline constexpr std::string_view BACK_TO_SERVICE_BUTTON = "_Volver a Vidrana";

}  // namespace texts
