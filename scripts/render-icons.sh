#!/usr/bin/env bash
# Renders the PNG sizes of the application icon from packaging/icons/hefeng.svg (run after
# changing the drawing; the PNGs are kept in the repository so builds need no SVG renderer).
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" hefeng.svg -o "hefeng-$size.png"
done
