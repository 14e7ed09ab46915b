#!/usr/bin/env bash
# Tessarik against metapixel (an unrelated open-source photomosaic program, Debian's metapixel
# 1.0.2) on the measurement corpus: whole processes, wall time, in one run so that the load of a
# shared machine weighs on both alike; only the ratios carry over between machines.
#
#   1. the tile libraries of tiles_photo: `tessarik-cli library create` against metapixel-prepare;
#   2. mosaics of sources/boats_4x3_2048.jpg (2048 x 1536) at 48-pixel cells, 48 x 36 and 100 x 75
#      cells, and an adaptive mosaic of 4 levels whose finest grid is 96 x 72 (against metapixel's
#      100 x 75), ROUNDS rounds (default 5) with the programs taking turns; median and minimum of
#      each, and how many times faster ours is;
#   3. the poster: 150 x 112 cells at 64 px (a 9632 x 7200 result), against metapixel with its tiles
#      prepared at 64 x 64 (--scale=4.6875 makes its source 150 tiles wide): wall time as above and
#      the peak memory (maximum resident set, /usr/bin/time -f %M) of both, median of the rounds.
#
#   bench/versus-metapixel.sh [BUILD_DIR]   BUILD_DIR defaults to build-release (a Release build)
#
# TILE_CACHE=warm|cold|off: our prepared-tile cache filled by an untimed run of each case first
# (default; metapixel's library is prepared at the cell size once, too), emptied before every run,
# or turned off.
# LIBRARY=photos|copies: our library lists the photos as they are (default) or 96 x 96 JPEG copies
# of them that `library create --resize 96` writes (the library row then includes writing them).
#
# The corpus is $CORPUS (default ~/.cache/tessarik-corpus; made by the shared make_corpus.sh).
# metapixel must be installed (apt-get install metapixel); this script installs nothing.
# metapixel cuts the scaled source into tiles of -w x -h pixels, so the source is scaled to the
# grid: 48 x 48 = 2304 pixels wide for 48 columns, --scale=2304/2048 = 1.125; 100 columns need
# 4800 pixels, --scale=2.34375.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-release}
cli="$build/tessarik-cli"
corpus=${CORPUS:-$HOME/.cache/tessarik-corpus}
rounds=${ROUNDS:-5}
tiles="$corpus/tiles_photo"
source="$corpus/sources/boats_4x3_2048.jpg"
[[ -x $cli ]] || { echo "no $cli: build tessarik-cli in a Release tree first" >&2; exit 1; }
[[ -d $tiles && -f $source ]] || { echo "no corpus at $corpus (tiles_photo, sources/boats_4x3_2048.jpg)" >&2; exit 1; }
for tool in metapixel metapixel-prepare; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (Debian package metapixel)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home="$work/home"
"$cli" install --home "$home" >/dev/null
# shellcheck source=bench/tile-cache-mode.sh
source bench/tile-cache-mode.sh

# seconds COMMAND...: runs the command (output to $work/log) and prints its wall time in seconds.
seconds() {
  local start end
  start=$(date +%s%N)
  "$@" >"$work/log" 2>&1 || { echo "failed: $*" >&2; cat "$work/log" >&2; exit 1; }
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.3f\n", ns / 1e9 }'
}

# peak KB_FILE COMMAND...: like seconds, and appends the command's peak resident set (KB) to KB_FILE.
peak() {
  local file=$1 start end
  shift
  start=$(date +%s%N)
  /usr/bin/time -f %M -o "$work/rss" "$@" >"$work/log" 2>&1 || { echo "failed: $*" >&2; cat "$work/log" >&2; exit 1; }
  end=$(date +%s%N)
  tail -1 "$work/rss" >>"$file"
  awk -v ns=$((end - start)) 'BEGIN { printf "%.3f\n", ns / 1e9 }'
}

# stats FILE: "median M  min N" of the numbers in FILE, one a line.
stats() {
  sort -n "$1" | awk '{ v[NR] = $1 }
    END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f %.3f", m, v[1] }'
}

# report LABEL OURS_FILE THEIRS_FILE: both programs' median and minimum and the ratios.
report() {
  local om on tm tn
  read -r om on <<<"$(stats "$2")"
  read -r tm tn <<<"$(stats "$3")"
  printf '%-22s ours median %7.3f s  min %7.3f s | metapixel median %7.3f s  min %7.3f s | faster: median %5.1f x  min %5.1f x\n' \
    "$1" "$om" "$on" "$tm" "$tn" "$(awk -v a="$tm" -v b="$om" 'BEGIN { print a / b }')" \
    "$(awk -v a="$tn" -v b="$on" 'BEGIN { print a / b }')"
}

count=$(find "$tiles" -maxdepth 1 -type f | wc -l)
echo "corpus $corpus: $count tile pictures (library of ${LIBRARY:-photos}); $rounds rounds; tile cache $tile_cache; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"

case ${LIBRARY:-photos} in
  photos) copies=() ;;
  copies) copies=(--resize 96 --copies-to "$work/copies") ;;
  *) echo "LIBRARY is photos or copies" >&2; exit 2 ;;
esac
seconds "$cli" library create --home "$home" --folder "$tiles" --name Photos "${copies[@]}" >"$work/lib-ours"
mkdir -p "$work/metapixel"
seconds metapixel-prepare --width=48 --height=48 "$tiles" "$work/metapixel" >"$work/lib-theirs"
report "library, $count tiles" "$work/lib-ours" "$work/lib-theirs"

grids=("48x36:1.125:--set ShapeBar=100 --set AmountBar=48 --set CellsizeBar=48"
       "100x75:2.34375:--set PaperBox=1 --set ShapeBar=100 --set AmountBar=100 --set CellsizeBar=48"
       "adaptive:2.34375:--set PaperBox=1 --set SmartRB=1 --set NestBar=4 --set AmountBar=100 --set CellsizeBar=48")
for grid in "${grids[@]}"; do
  IFS=: read -r name scale settings <<<"$grid"
  # shellcheck disable=SC2086
  warm_up "$cli" mosaic --home "$home" --library Photos --source "$source" $settings --seed 1 --out "$work/ours-$name.jpg"
done
for ((round = 1; round <= rounds; ++round)); do
  for grid in "${grids[@]}"; do
    IFS=: read -r name scale settings <<<"$grid"
    fresh_cache
    # shellcheck disable=SC2086
    seconds "$cli" mosaic --home "$home" --library Photos --source "$source" $settings --seed 1 \
      --out "$work/ours-$name.jpg" >>"$work/ours-$name"
    seconds metapixel -l "$work/metapixel" -w 48 -h 48 --scale="$scale" --metapixel "$source" \
      "$work/theirs-$name.jpg" >>"$work/theirs-$name"
  done
done
for grid in "${grids[@]}"; do
  name=${grid%%:*}
  report "mosaic $name, 48 px" "$work/ours-$name" "$work/theirs-$name"
done

# jpeg_size FILE: the JPEG picture's width x height, from its frame header.
jpeg_size() {
  python3 - "$1" <<'PY'
import sys
d = open(sys.argv[1], "rb").read()
i = 2
while i + 9 < len(d):
    marker, length = d[i + 1], d[i + 2] * 256 + d[i + 3]
    if marker in (0xC0, 0xC1, 0xC2):
        print("%dx%d" % (d[i + 7] * 256 + d[i + 8], d[i + 5] * 256 + d[i + 6]))
        break
    i += 2 + length
PY
}

# The poster: metapixel's tiles prepared at its cell size, 64 x 64.
mkdir -p "$work/metapixel64"
metapixel-prepare --width=64 --height=64 "$tiles" "$work/metapixel64" >/dev/null 2>&1
poster=(--set PaperBox=2 --set ShapeBar=100 --set AmountBar=150 --set CellsizeBar=64 --seed 1)
warm_up "$cli" mosaic --home "$home" --library Photos --source "$source" "${poster[@]}" --out "$work/ours-poster.jpg"
for ((round = 1; round <= rounds; ++round)); do
  fresh_cache
  peak "$work/ours-poster-kb" "$cli" mosaic --home "$home" --library Photos --source "$source" --set PaperBox=2 \
    --set ShapeBar=100 --set AmountBar=150 --set CellsizeBar=64 --seed 1 --out "$work/ours-poster.jpg" \
    >>"$work/ours-poster"
  peak "$work/theirs-poster-kb" metapixel -l "$work/metapixel64" -w 64 -h 64 --scale=4.6875 --metapixel \
    "$source" "$work/theirs-poster.jpg" >>"$work/theirs-poster"
done
report "poster 150x112, 64 px" "$work/ours-poster" "$work/theirs-poster"
printf '%-22s ours peak median %6.0f MB | metapixel peak median %6.0f MB   (sizes: ours %s, metapixel %s)\n' \
  "poster peak memory" "$(stats "$work/ours-poster-kb" | awk '{ print $1 / 1024 }')" \
  "$(stats "$work/theirs-poster-kb" | awk '{ print $1 / 1024 }')" "$(jpeg_size "$work/ours-poster.jpg")" \
  "$(jpeg_size "$work/theirs-poster.jpg")"
