# Installation as a desktop application (program, desktop entry, hicolor
# icons, AppStream metainfo, package documents) and the Debian package that
# `cpack -G DEB` (the `package` target) makes of it.
#
# The application's identity is read from src/config/identity.h so that the
# program and its packaging can never disagree about names or texts.
include(GNUInstallDirs)

set(_identity_header "${PROJECT_SOURCE_DIR}/src/config/identity.h")
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${_identity_header}")
file(READ "${_identity_header}" _identity)
function(vidrana_identity_value constant out)
  if(NOT _identity MATCHES "${constant} =[ \t\r\n]*\"([^\"]*)\"")
    message(FATAL_ERROR "${constant} not found in ${_identity_header}")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
vidrana_identity_value(PRODUCT_NAME VIDRANA_PRODUCT_NAME)
vidrana_identity_value(PRODUCT_VERSION VIDRANA_PRODUCT_VERSION)
vidrana_identity_value(APPLICATION_IDENTIFIER VIDRANA_APPLICATION_IDENTIFIER)
vidrana_identity_value(PACKAGE_NAME VIDRANA_PACKAGE_NAME)
vidrana_identity_value(PRODUCT_DESCRIPTION VIDRANA_PRODUCT_DESCRIPTION)
if(NOT VIDRANA_PRODUCT_VERSION STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "The project version ${PROJECT_VERSION} differs from the "
                      "program's version ${VIDRANA_PRODUCT_VERSION} in ${_identity_header}")
endif()
if(NOT TARGET ${VIDRANA_PACKAGE_NAME})
  message(FATAL_ERROR "The program target ${VIDRANA_PACKAGE_NAME} is not defined")
endif()

# The program sets its prgname to the identifier and never gives GTK an
# application id, so the Wayland app_id is the identifier and the X11 class is
# the identifier with its first letter in upper case. Desktops use them to
# match the window to its entry (named after the identifier) and its icon.
string(SUBSTRING "${VIDRANA_APPLICATION_IDENTIFIER}" 0 1 _first)
string(SUBSTRING "${VIDRANA_APPLICATION_IDENTIFIER}" 1 -1 _rest)
string(TOUPPER "${_first}" _first)
set(VIDRANA_WM_CLASS "${_first}${_rest}")

# The description is "<product> — <tagline>"; AppStream wants the tagline
# alone as the summary, since the name is shown beside it.
set(VIDRANA_SUMMARY "${VIDRANA_PRODUCT_DESCRIPTION}")
string(FIND "${VIDRANA_PRODUCT_DESCRIPTION}" "${VIDRANA_PRODUCT_NAME} — " _prefix_at)
if(_prefix_at EQUAL 0)
  string(LENGTH "${VIDRANA_PRODUCT_NAME} — " _prefix_length)
  string(SUBSTRING "${VIDRANA_PRODUCT_DESCRIPTION}" ${_prefix_length} -1 VIDRANA_SUMMARY)
endif()
# The long description, in lines short enough for a Debian control file.
set(_long_description_lines
    "Aplicación de escritorio de ${VIDRANA_PRODUCT_NAME} para Linux: abre la aplicación"
    "web de ${VIDRANA_PRODUCT_NAME} en una ventana propia, mantiene la sesión iniciada"
    "entre reinicios y muestra como notificaciones de escritorio los avisos nuevos"
    "sin leer. Todo el trabajo se hace en la aplicación web alojada. El programa"
    "solo le añade la ventana, la sesión persistente y las notificaciones.")
list(JOIN _long_description_lines " " VIDRANA_LONG_DESCRIPTION)
list(JOIN _long_description_lines "\n" _package_long_description)

set(VIDRANA_PROJECT_LICENSE "LicenseRef-proprietary")
# The release's own date, the same in every build of it.
set(VIDRANA_RELEASE_DATE "2026-12-15")
set(VIDRANA_RELEASE_DATE_RFC2822 "Tue, 15 Dec 2026 00:00:00 +0000")
set(VIDRANA_RELEASE_EPOCH 1797292800)
set(VIDRANA_RELEASE_DESCRIPTION
    "Primera versión: la aplicación web de ${VIDRANA_PRODUCT_NAME} en una ventana propia, con la"
    "sesión guardada entre reinicios y los avisos nuevos como notificaciones de escritorio.")
list(JOIN VIDRANA_RELEASE_DESCRIPTION " " VIDRANA_RELEASE_DESCRIPTION)
set(VIDRANA_HOMEPAGE "https://vidrana.com")
set(VIDRANA_DEVELOPER_ID "com.vidrana")
set(VIDRANA_PACKAGE_MAINTAINER "${VIDRANA_PRODUCT_NAME} <soporte@vidrana.com>" CACHE STRING
    "Maintainer field of the Debian package: name <address>")

set(_generated "${PROJECT_BINARY_DIR}/packaging")
set(_desktop_entry "${_generated}/${VIDRANA_APPLICATION_IDENTIFIER}.desktop")
set(_metainfo "${_generated}/${VIDRANA_APPLICATION_IDENTIFIER}.metainfo.xml")
configure_file("${PROJECT_SOURCE_DIR}/packaging/com.vidrana.desktop.desktop.in"
               "${_desktop_entry}" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/packaging/com.vidrana.desktop.metainfo.xml.in"
               "${_metainfo}" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/packaging/copyright.in" "${_generated}/copyright" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/packaging/changelog.in" "${_generated}/changelog" @ONLY)
string(TOUPPER "${VIDRANA_PACKAGE_NAME}" VIDRANA_PACKAGE_NAME_UPPER)
set(_manual_page "${_generated}/${VIDRANA_PACKAGE_NAME}.1")
configure_file("${PROJECT_SOURCE_DIR}/packaging/vidrana-desktop.1.in" "${_manual_page}" @ONLY)

# Debian wants the change log and the manual page compressed, reproducibly (no
# name or time stamp).
find_program(VIDRANA_GZIP gzip REQUIRED)
set(_compressed)
foreach(_document "${_generated}/changelog" "${_manual_page}")
  add_custom_command(
    OUTPUT "${_document}.gz"
    COMMAND "${VIDRANA_GZIP}" -9 -n -c "${_document}" > "${_document}.gz"
    DEPENDS "${_document}"
    COMMENT "Compressing ${_document}")
  list(APPEND _compressed "${_document}.gz")
endforeach()
add_custom_target(vidrana_package_documents ALL DEPENDS ${_compressed})

install(TARGETS ${VIDRANA_PACKAGE_NAME} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${_desktop_entry}" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${_metainfo}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
# The icon goes in twice: under the identifier, which the desktop entry names,
# and under the installed program's file name, which our desktop notifications
# carry as their icon, so that a notification server finds it too.
set(_hicolor "${CMAKE_INSTALL_DATADIR}/icons/hicolor")
foreach(_icon_name "${VIDRANA_APPLICATION_IDENTIFIER}" "${VIDRANA_PACKAGE_NAME}")
  foreach(_icon "32x32:32x32.png" "48x48:48x48.png" "64x64:64x64.png" "128x128:128x128.png"
                "256x256:128x128@2x.png" "512x512:512x512.png")
    string(REPLACE ":" ";" _icon "${_icon}")
    list(GET _icon 0 _size)
    list(GET _icon 1 _file)
    install(FILES "${PROJECT_SOURCE_DIR}/icons/${_file}" DESTINATION "${_hicolor}/${_size}/apps"
            RENAME "${_icon_name}.png")
  endforeach()
  install(FILES "${PROJECT_SOURCE_DIR}/icons/icon.svg" DESTINATION "${_hicolor}/scalable/apps"
          RENAME "${_icon_name}.svg")
endforeach()
install(FILES "${_manual_page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${_generated}/copyright" "${_generated}/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${VIDRANA_PACKAGE_NAME}")

# The Debian package. Installed under /usr, the icon cache and the desktop
# database are refreshed by the file triggers of hicolor-icon-theme and
# desktop-file-utils, so the package carries no maintainer scripts.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "${VIDRANA_PACKAGE_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "${VIDRANA_PRODUCT_NAME}")
set(CPACK_PACKAGE_CONTACT "${VIDRANA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${VIDRANA_PRODUCT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "${_package_long_description}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
# File times and archive headers in the package come from SOURCE_DATE_EPOCH,
# which cpack takes from the last commit unless the caller sets it.
find_package(Git QUIET)
configure_file("${PROJECT_SOURCE_DIR}/cmake/PackageTime.cmake.in"
               "${_generated}/package_time.cmake" @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${_generated}/package_time.cmake")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VIDRANA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "web")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Spelling works with any dictionary of the user's; Spanish is the one the
# program always asks for. The PDF library is loaded when a PDF is first
# printed from its bytes, not linked, so the package's libraries do not name
# it; without it a PDF prints through the engine.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hunspell-es, libpoppler-glib8")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# `package_source` comes with CPack; keep build trees and history out of it.
set(CPACK_SOURCE_GENERATOR "TGZ")
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/build-[^/]*/" "__pycache__")
include(CPack)
