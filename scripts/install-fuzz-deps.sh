#!/usr/bin/env bash
# Installs the Debian 12 packages that `make fuzz` needs on top of the build's
# own: clang with its libFuzzer and sanitizer runtimes. Only missing packages
# are installed.
set -euo pipefail

packages=(clang libclang-rt-14-dev cmake nlohmann-json3-dev)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installing missing packages: ${missing[*]}"
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
