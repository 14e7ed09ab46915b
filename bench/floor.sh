#!/usr/bin/env bash
# The whole mosaic run against its floor: the time to decode the source, decode each distinct tile
# of the run once at the scale the renderer uses, and encode the result (bench/tools/Floor.cpp),
# measured in the same run, taking turns with the whole `tessarik-cli mosaic` process, for the
# 48 x 36 mosaic at 48 px and the 150 x 112 poster at 64 px from the 1,500 photos of the corpus.
# Prints the medians of ROUNDS rounds (default 3) and the run as a multiple of the floor.
# TILE_CACHE=warm|cold|off: our prepared-tile cache filled first (default), emptied before every
# run, or turned off.
#
#   bench/floor.sh [BUILD_DIR]   BUILD_DIR defaults to build-release; needs tessarik-cli and tessarik_floor
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-release}
cli="$build/tessarik-cli"
floor="$build/tessarik_floor"
corpus=${CORPUS:-$HOME/.cache/tessarik-corpus}
rounds=${ROUNDS:-3}
tiles="$corpus/tiles_photo"
source="$corpus/sources/boats_4x3_2048.jpg"
[[ -x $cli && -x $floor ]] || { echo "no $cli or $floor: build tessarik-cli and tessarik_floor" >&2; exit 1; }
[[ -d $tiles && -f $source ]] || { echo "no corpus at $corpus (tiles_photo, sources/boats_4x3_2048.jpg)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home="$work/home"
# shellcheck source=bench/tile-cache-mode.sh
source bench/tile-cache-mode.sh
"$cli" install --home "$home" >/dev/null
"$cli" library create --home "$home" --folder "$tiles" --name Photos >/dev/null

median() { sort -n | awk '{ v[NR] = $1 } END { printf "%.3f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "corpus $corpus; $rounds rounds; tile cache $tile_cache; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
cases=("48x36:48:--set ShapeBar=100 --set AmountBar=48 --set CellsizeBar=48"
       "poster:64:--set PaperBox=2 --set ShapeBar=100 --set AmountBar=150 --set CellsizeBar=64")
for case in "${cases[@]}"; do
  IFS=: read -r name cell settings <<<"$case"
  # The distinct tiles of the run, by file name, from the match table of the same settings and seed.
  # shellcheck disable=SC2086
  "$cli" match --home "$home" --library Photos --source "$source" $settings --seed 1 --csv "$work/$name.csv" >/dev/null
  cut -d, -f7 "$work/$name.csv" | tr -d '\r' | sort -u | grep -v '^$' >"$work/$name.tiles"
  : >"$work/$name.run"
  : >"$work/$name.floor"
  # shellcheck disable=SC2086
  warm_up "$cli" mosaic --home "$home" --library Photos --source "$source" $settings --seed 1 --out "$work/$name.jpg"
  for ((round = 1; round <= rounds; ++round)); do
    fresh_cache
    start=$(date +%s%N)
    # shellcheck disable=SC2086
    "$cli" mosaic --home "$home" --library Photos --source "$source" $settings --seed 1 --out "$work/$name.jpg" \
      >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; }
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN { printf "%.3f\n", ns / 1e9 }' >>"$work/$name.run"
    "$floor" "$source" "$work/$name.jpg" "$cell" "$cell" "$tiles" <"$work/$name.tiles" >>"$work/$name.floor"
  done
  run=$(median <"$work/$name.run")
  total=$(cut -d' ' -f1 "$work/$name.floor" | median)
  decode=$(cut -d' ' -f2 "$work/$name.floor" | median)
  tiletime=$(cut -d' ' -f3 "$work/$name.floor" | median)
  encode=$(cut -d' ' -f4 "$work/$name.floor" | median)
  printf '%-7s %5d distinct tiles | floor %6.3f s (source %.3f + tiles %.3f + encode %.3f) | run %6.3f s = %4.2f x the floor\n' \
    "$name" "$(wc -l <"$work/$name.tiles")" "$total" "$decode" "$tiletime" "$encode" "$run" \
    "$(awk -v a="$run" -v b="$total" 'BEGIN { print a / b }')"
done
