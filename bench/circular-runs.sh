#!/usr/bin/env bash
# Whole-process circle, spiral and hexagon mosaics: wall time, CPU time and peak memory of
# `tessarik-cli mosaic` on a photo of the measurement corpus with its 1,500 photo tiles; the circle
# at about 6,400 cells (5000 × 3750 pixels).
#
#   bench/circular-runs.sh [BUILD_DIR]     BUILD_DIR defaults to build-release (a Release build)
#
# The corpus is that of ../shared/corpus/make_corpus.sh ($CORPUS, default ~/.cache/tessarik-corpus).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-release}
cli="$build/tessarik-cli"
corpus=${CORPUS:-$HOME/.cache/tessarik-corpus}
[[ -x $cli ]] || { echo "no $cli: build a Release tree first" >&2; exit 1; }
[[ -d $corpus/tiles_photo ]] || { echo "no $corpus/tiles_photo: run make_corpus.sh first" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is needed (Debian package time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home="$work/home"
"$cli" install --home "$home" >/dev/null
"$cli" library create --home "$home" --folder "$corpus/tiles_photo" --name Photo >/dev/null
source="$corpus/sources/boats_4x3_2048.jpg"

measure() {
  local label=$1; shift
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" >"$work/out" 2>&1 || { cat "$work/out"; exit 1; }
  read -r wall user sys rss <"$work/time"
  printf '%-44s %6.2f s wall %6.2f s CPU %6.0f MB  %s\n' "$label" "$wall" "$(echo "$user + $sys" | bc)" \
    "$(echo "$rss / 1024" | bc)" "$(grep -E '^Number of cells|^T270|cells: ' "$work/out" | tail -1)"
}

common=(mosaic --home "$home" --library Photo --source "$source" --seed 1)
big=(--set CircAmountBar=100 --set CircBalanceBar=36 --set CircDensityBar=20 --set CellsizeBar=50)
measure "circle, ~6400 cells, 5000 x 3750" "$cli" "${common[@]}" --set Radio2=1 "${big[@]}" --out "$work/c.jpg"
measure "spiral, same sliders" "$cli" "${common[@]}" --set Radio3=1 "${big[@]}" --out "$work/s.jpg"
measure "hexagons, 100 across, 50-px cells" "$cli" "${common[@]}" --set Radio4=1 --set CircAmountBar=100 \
  --set CircBalanceBar=50 --out "$work/h.jpg"
