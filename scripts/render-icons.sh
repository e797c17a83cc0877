#!/usr/bin/env bash
# Renders the committed PNG and .icns icons from packaging/icons/skimlane.svg.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh librsvg2-bin icnsutils
icons=packaging/icons
for size in 16 24 32 48 64 128 256 512; do
    mkdir -p "$icons/hicolor/${size}x${size}"
    rsvg-convert -w "$size" -h "$size" "$icons/skimlane.svg" -o "$icons/hicolor/${size}x${size}/skimlane.png"
done
# The sizes the .icns format holds.
png2icns packaging/macos/skimlane.icns \
    "$icons"/hicolor/{16x16,32x32,48x48,128x128,256x256,512x512}/skimlane.png >/dev/null
