#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test the client.
# Only packages that are missing are installed; apt-get update runs first.
# Packages named as arguments are installed too (make test-clang names its
# compiler).
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang-format
  libgtk-3-dev libwebkit2gtk-4.1-dev libx11-dev libxext-dev libcurl4-openssl-dev nlohmann-json3-dev libsqlite3-dev
  bubblewrap xdg-dbus-proxy gsettings-desktop-schemas
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  ca-certificates openssl
  xvfb xauth x11-utils x11-xkb-utils dbus dbus-daemon
  python3 python3-gi python3-dbus python3-xlib gir1.2-glib-2.0 gir1.2-gdkpixbuf-2.0
  dpkg-dev file desktop-file-utils appstream appstream-compose lintian devscripts
  weston poppler-utils
  libpoppler-glib-dev  # prints a PDF the engine shows from its own bytes
  hunspell-es  # the Spanish dictionary spelling always asks for
  xclip  # puts an image on the X clipboard in the paste test
  openbox xcompmgr  # a window manager, with and without a compositor, over covered windows
  at-spi2-core  # the accessibility bus a screen reader user runs, on the GUI tests' private bus
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi

echo "Installing missing packages: ${missing[*]}"
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
