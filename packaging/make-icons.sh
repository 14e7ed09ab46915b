#!/usr/bin/env bash
# Makes the icon (tessarik.svg) and its PNGs at 48, 128 and 256 pixels in icons/. Run after a
# change of make-icon.py; the results are kept in the repository, so a build needs neither.
set -euo pipefail
cd "$(dirname "$0")"
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing (Debian package librsvg2-bin)" >&2; exit 1; }
python3 make-icon.py
mkdir -p icons
for size in 48 128 256; do rsvg-convert -w "$size" -h "$size" tessarik.svg -o "icons/tessarik-$size.png"; done
