#!/usr/bin/env bash
# Renders the icon set in icons/ from icons/icon.svg with Debian tools.
# Run by hand after changing the SVG; the results are checked in.
set -euo pipefail
cd "$(dirname "$0")/../icons"

need=(librsvg2-bin icnsutils icoutils)
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=(); [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update
  "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

render() { rsvg-convert --width "$1" --height "$1" --format png icon.svg --output "$2"; }

render 32 32x32.png
render 128 128x128.png
render 256 128x128@2x.png
# The sizes that docks and software centres look for in the hicolor theme.
render 48 48x48.png
render 64 64x64.png
render 512 512x512.png
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for s in 16 48 64 256; do render "$s" "$tmp/$s.png"; done
cp 32x32.png "$tmp/32.png"
cp 128x128.png "$tmp/128.png"
png2icns icon.icns "$tmp/16.png" "$tmp/32.png" "$tmp/48.png" "$tmp/128.png" "$tmp/256.png"
icotool --create --output icon.ico "$tmp/16.png" "$tmp/32.png" "$tmp/48.png" "$tmp/64.png" --raw="$tmp/256.png"
