#!/usr/bin/env bash
# Pictures of the zoomable web page for the documentation (docs/screenshots/web-page-full.png and
# web-page-cell.png): a mosaic of the corpus's boats photo from its tiles_photo library (see
# shared/corpus/README.md), exported with --web and shown by headless chromium.
#
#   scripts/web-screenshots.sh [BUILD_DIR]     BUILD_DIR defaults to build; CORPUS=DIR (default
#   ~/.cache/tessarik-corpus)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
corpus=${CORPUS:-$HOME/.cache/tessarik-corpus}
[[ -x $build/tessarik-cli && -d $build/web/node_modules ]] || { echo "build tessarik-cli and web-viewer first" >&2; exit 1; }
[[ -d $corpus/tiles_photo ]] || { echo "no corpus at $corpus (tiles_photo, sources)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cli="$build/tessarik-cli"
"$cli" install --home "$work/home" >/dev/null
"$cli" library create --home "$work/home" --folder "$corpus/tiles_photo" --name Photos >/dev/null
"$cli" mosaic --home "$work/home" --library Photos --source "$corpus/sources/boats_4x3_2048.jpg" --seed 3 \
  --set ShapeBar=100 --set AmountBar=48 --set CellsizeBar=100 --substitute 27,17,2 --web "$work/page" --quiet
node tests/web/screenshots.mjs "$build/web" "$work/page" docs/screenshots
echo "Wrote docs/screenshots/web-page-full.png and web-page-cell.png"
