#!/usr/bin/env bash
# Whole-process mosaic runs: wall time, CPU time and peak memory of `tessarik-cli mosaic` on a
# 48 × 36 and a 100 × 75 grid of 48-pixel cells against a library of 2,000 pictures of 400 × 300,
# plain and with shadows, a mask and colorizing; and, when it is installed, metapixel on the same source,
# library and grids (an unrelated photomosaic tool, for comparison only; nothing here installs it).
#
#   bench/mosaic-runs.sh [BUILD_DIR]       BUILD_DIR defaults to build-release (a Release build)
#
# The pictures are those of the library benchmark (bench/library-data.sh makes them under
# $TESSARIK_BENCH_DIR, default /tmp/tessarik-bench-library). Everything else goes to a temporary
# folder that is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-release}
cli="$build/tessarik-cli"
pictures=${TESSARIK_BENCH_DIR:-/tmp/tessarik-bench-library}/400x300-2000
[[ -x $cli ]] || { echo "no $cli: build a Release tree first" >&2; exit 1; }
[[ -d $pictures ]] || { echo "no $pictures: run bench/library-data.sh first" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is needed (Debian package time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home="$work/home"
"$cli" install --home "$home" >/dev/null
"$cli" artwork Emergency --out "$work/source.jpg" >/dev/null

# measure LABEL COMMAND...: one line of wall seconds, CPU seconds and peak resident megabytes.
measure() {
  local label=$1; shift
  /usr/bin/time -v "$@" >"$work/out" 2>"$work/time" || { cat "$work/out" "$work/time" >&2; return 1; }
  awk -v label="$label" -F': ' '
    /Elapsed \(wall clock\)/ { n = split($2, t, ":"); wall = (n == 3) ? t[1] * 3600 + t[2] * 60 + t[3] : t[1] * 60 + t[2] }
    /User time/ { user = $2 } /System time/ { sys = $2 } /Maximum resident/ { rss = $2 / 1024 }
    END { printf "%-44s wall %6.2f s   cpu %6.2f s   peak %6.0f MB\n", label, wall, user + sys, rss }' "$work/time"
}

measure "library data, 2000 pictures" "$cli" library create --home "$home" --folder "$pictures" --name Bench

grids=("48x36:--set ShapeBar=100 --set AmountBar=48 --set CellsizeBar=48"
       "100x75:--set PaperBox=1 --set ShapeBar=100 --set AmountBar=100 --set CellsizeBar=48")
# The masks list is sorted: entry 0 is a_Circle, entry 5 o32_Frame.
effects=("plain:" "shadows:--set ShadBox=1" "mask:--set MaskBox=1" "colorize:--set ColBox=1"
         "shadows+mask+colorize, keep off:--set ShadBox=1 --set MaskBox=1 --set ColBox=1 --set LumBox=0"
         "overlay frame:--set OverBox=1 --set MskCombo=5"
         "mask rotated and resized:--set MaskBox=1 --set RotMaskBox=1 --set ResMaskBox=1"
         "mask+shadow+overlay rotated:--set MaskBox=1 --set ShadBox=1 --set OverBox=1 --set RotMaskBox=1"
         "blend with blurred source:--set BlendBox=1 --set BlurBox=1"
         "texture:--set TxtBox=1 --set TransBar3=70"
         "brightness/contrast/saturation:--set BrightBar=10 --set ContrastBar=10 --set SatBar=20")
for grid in "${grids[@]}"; do
  for effect in "${effects[@]}"; do
    # shellcheck disable=SC2086
    measure "tessarik ${grid%%:*} ${effect%%:*}" "$cli" mosaic --home "$home" --library Bench \
      --source "$work/source.jpg" ${grid#*:} ${effect#*:} --seed 1 --out "$work/mosaic.jpg"
  done
done

if command -v metapixel >/dev/null && command -v metapixel-prepare >/dev/null; then
  mkdir -p "$work/metapixel"
  measure "metapixel-prepare, 2000 pictures" metapixel-prepare --width=48 --height=48 "$pictures" "$work/metapixel"
  # The same 800 × 600 source scaled so that 48-pixel tiles give the same grids.
  measure "metapixel 48x36" metapixel --library="$work/metapixel" --width=48 --height=48 --scale=2.88 \
    --metapixel "$work/source.jpg" "$work/metapixel-48.png"
  measure "metapixel 100x75" metapixel --library="$work/metapixel" --width=48 --height=48 --scale=6 \
    --metapixel "$work/source.jpg" "$work/metapixel-100.png"
else
  echo "metapixel not measured (not installed)"
fi
