#!/usr/bin/env bash
# SHA-256 of the BMP output of a fixed set of command-line runs, one line per run, so that a change
# that must not alter any picture can be checked byte for byte: run it before and after and diff.
#
#   bench/output-hashes.sh [BUILD_DIR] [TILE_FOLDER]
#
# The last line is a paintbrush stroke over every cell of a canvas (bench/tools/PaintStroke.cpp,
# built with the benchmarks). BUILD_DIR defaults to build; TILE_FOLDER is a folder of photos for the real library (default: the
# 1,500 photo tiles of the measurement corpus under $CORPUS, else ~/.cache/tessarik-corpus). A flat-
# colour library of 64 generated pictures is made beside it. Everything else is temporary.
# TILE_CACHE=warm runs every mosaic once before the hashed run, so that the hashed run draws
# prepared tiles from the cache on disk; cold empties the cache before every run; off turns it off.
# Unset, the cache fills as the runs go. Every setting must give the same lines.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
tiles=${2:-${CORPUS:-$HOME/.cache/tessarik-corpus}/tiles_photo}
cli="$build/tessarik-cli"
[[ -x $cli ]] || { echo "no $cli" >&2; exit 1; }
[[ -d $tiles ]] || { echo "no tile folder $tiles" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home="$work/home"
"$cli" install --home "$home" >/dev/null
"$cli" artwork Emergency --out "$work/source.jpg" >/dev/null

# 64 flat pictures, 4 levels per channel, 40 x 30 24-bit BMP.
python3 - "$work/flat" <<'PY'
import os, struct, sys
folder = sys.argv[1]; os.makedirs(folder)
w, h = 40, 30
for n in range(64):
    r, g, b = (n >> 4) * 85, ((n >> 2) & 3) * 85, (n & 3) * 85
    row = bytes([b, g, r]) * w
    data = row * h
    header = b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    open(os.path.join(folder, "flat%02d.bmp" % n), "wb").write(header + info + data)
PY
"$cli" library create --home "$home" --folder "$tiles" --name Photos >/dev/null
"$cli" library create --home "$home" --folder "$work/flat" --name Flat >/dev/null

runs=(
  "plain:--library Photos"
  "masks+shadows:--library Photos --set MaskBox=1 --set ShadBox=1"
  "rotated masks:--library Photos --set MaskBox=1 --set RotMaskBox=1 --set ResMaskBox=1"
  "overlay rotated:--library Photos --set MaskBox=1 --set OverBox=1 --set RotMaskBox=1 --set AlsoBox=1"
  "colorize:--library Photos --set ColBox=1 --set ColzBar=10"
  "colorize keep off:--library Photos --set ColBox=1 --set LumBox=0"
  "blend blur:--library Photos --set BlendBox=1 --set BlurBox=1 --set BlendBar=8"
  "texture:--library Photos --set TxtBox=1 --set TransBar3=60"
  "grid:--library Photos --set GridBox=1"
  "adjust:--library Photos --set BrightBar=10 --set ContrastBar=-20 --set SatBar=40"
  "tiles from source:--tiles-from-source"
  "single cell:--library Photos --set SingleBox=1"
  "random grid:--library Photos --set RandBox=1 --set RandSeqBox=1"
  "method 0:--library Photos --set MethodBox=0"
  "method 1:--library Photos --set MethodBox=1"
  "method 2:--library Photos --set MethodBox=2"
  "method 3:--library Photos --set MethodBox=3"
  "method 4:--library Photos --set MethodBox=4"
  "high quality:--library Photos --set HighQBox=1 --set CellsizeBar=30"
  "48x36:--library Photos --set ShapeBar=100 --set AmountBar=48 --set CellsizeBar=48"
  "flat:--library Flat"
  "flat masks:--library Flat --set MaskBox=1 --set ShadBox=1 --set MethodBox=1"
  "circle:--library Photos --set Radio2=1"
  "spiral:--library Photos --set Radio3=1 --set MaskBox=1"
  "hexagons:--library Photos --set Radio4=1"
  "adaptive:--library Photos --set SmartRB=1 --set NestBar=4"
  "substitution:--library Photos --substitute 3,2,2 --substitute 5,4,3,all"
)
tile_cache=${TILE_CACHE:-}
case $tile_cache in
  "" | warm | cold) ;;
  off) export TESSARIK_TILE_CACHE_MB=0 ;;
  *) echo "TILE_CACHE is warm, cold or off" >&2; exit 2 ;;
esac
for run in "${runs[@]}"; do
  label=${run%%:*}
  [[ $tile_cache != cold ]] || rm -rf "$home/cache"
  if [[ $tile_cache == warm ]]; then
    # shellcheck disable=SC2086
    "$cli" mosaic --home "$home" --source "$work/source.jpg" ${run#*:} --seed 7 --out "$work/out.bmp" >/dev/null 2>&1 || true
    rm -f "$work/out.bmp"
  fi
  # shellcheck disable=SC2086
  if "$cli" mosaic --home "$home" --source "$work/source.jpg" ${run#*:} --seed 7 \
       --out "$work/out.bmp" >"$work/log" 2>&1; then
    printf '%-20s %s\n' "$label" "$(sha256sum <"$work/out.bmp" | cut -c1-64)"
  else
    printf '%-20s FAILED: %s\n' "$label" "$(tail -1 "$work/log")"
  fi
  rm -f "$work/out.bmp"
done
[[ $tile_cache != cold ]] || rm -rf "$home/cache"
if [[ -x $build/tessarik_paint_stroke ]]; then
  [[ $tile_cache != warm ]] || "$build/tessarik_paint_stroke" "$home" Photos "$work/source.jpg" "$work/out.bmp" AmountBar=20 \
    >/dev/null 2>&1 || true
  if "$build/tessarik_paint_stroke" "$home" Photos "$work/source.jpg" "$work/out.bmp" AmountBar=20 \
       >"$work/log" 2>&1; then
    printf '%-20s %s\n' "paintbrush" "$(sha256sum <"$work/out.bmp" | cut -c1-64)"
  else
    printf '%-20s FAILED: %s\n' "paintbrush" "$(tail -1 "$work/log")"
  fi
else
  printf '%-20s not built (%s)\n' "paintbrush" "$build/tessarik_paint_stroke"
fi
