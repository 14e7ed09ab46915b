#!/usr/bin/env bash
# The zoomable web page, whole processes (wall time on a possibly shared machine; only ratios carry
# over):
#
#   1. speed: a 150 x 112 poster at 64-pixel cells (9600 x 7168 pixels) of
#      sources/boats_4x3_2048.jpg from the tiles_photo library, made once by the command line (as
#      BMP), then saved as JPEG (quality 95, as --out does) and exported as a web page, three times
#      each, in one tessarik_bench process on that same picture (bench/WebPageBench.cpp). Prints
#      both times and their ratio, and the command line's own --web run for the whole picture with
#      its peak resident size, beside the same run saving a JPEG instead.
#   2. memory (MODE=memory or all): a macro mosaic of about a gigapixel, 300 x 225 cells at
#      128-pixel tiles (38400 x 28800 pixels) in 10 x 9 parts, exported into a web page with the
#      parts joined by libvips as a stream (macro --join-parts after the parts are made). Prints the
#      time and the peak resident size (/usr/bin/time -v) of the join.
#
#   bench/web-page.sh [BUILD_DIR]     BUILD_DIR defaults to build
#   MODE=speed|memory|all (default speed)   WORK=DIR keeps the outputs there (default: a temporary
#   folder, removed at the end)   CORPUS=DIR (default ~/.cache/tessarik-corpus)   TILES=FOLDER of the
#   corpus for the library (default tiles_photo; tiles_big for the 10,000-picture library)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
cli="$(pwd)/$build/tessarik-cli"
corpus=${CORPUS:-$HOME/.cache/tessarik-corpus}
mode=${MODE:-speed}
tiles="$corpus/${TILES:-tiles_photo}"
[[ -x $cli ]] || { echo "no $cli: build tessarik-cli first" >&2; exit 1; }
[[ -d $tiles && -d $corpus/sources ]] || { echo "no corpus at $corpus ($(basename "$tiles"), sources)" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is not installed (Debian package time)" >&2; exit 1; }

if [[ -n ${WORK:-} ]]; then
  work=$WORK
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
home="$work/home"
"$cli" install --home "$home" >/dev/null
library=$(basename "$tiles")
if [[ ! -f $home/data/Libraries/$library.lst ]]; then
  "$cli" library create --home "$home" --folder "$tiles" --name "$library" >/dev/null
fi

seconds() {
  local start end
  start=$(date +%s%N)
  "$@" >"$work/log" 2>&1 || { echo "failed: $*" >&2; cat "$work/log" >&2; exit 1; }
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.2f\n", ns / 1e9 }'
}

source="$corpus/sources/boats_4x3_2048.jpg"
if [[ $mode == speed || $mode == all ]]; then
  bench_exe="$(pwd)/$build/tessarik_bench"
  [[ -x $bench_exe ]] || { echo "no $bench_exe: build tessarik_bench first" >&2; exit 1; }
  poster=(mosaic --home "$home" --library "$library" --source "$source" --seed 1 --set PaperBox=2
          --set ShapeBar=100 --set AmountBar=150 --set CellsizeBar=64)
  t_bmp=$(seconds "$cli" "${poster[@]}" --out "$work/poster.bmp")
  grep -E '^Wrote' "$work/log"
  TESSARIK_BENCH_POSTER="$work/poster.bmp" "$bench_exe" --benchmark_filter='BM_Poster' \
    --benchmark_format=csv >"$work/bench.csv" 2>/dev/null
  jpeg=$(grep '^"BM_PosterJpeg' "$work/bench.csv" | cut -d, -f3)
  web=$(grep '^"BM_PosterWebPage' "$work/bench.csv" | cut -d, -f3)
  if [[ -z $jpeg || -z $web ]] || grep -q ',true,' "$work/bench.csv"; then
    echo "the benchmark failed (is the viewer built? cmake --build $build --target web-viewer):" >&2
    grep '^"BM_Poster' "$work/bench.csv" >&2 || true
    exit 1
  fi
  echo "poster as JPEG: $jpeg s; as a web page: $web s (mean of 3, same process, same picture)"
  awk -v w="$web" -v j="$jpeg" 'BEGIN { printf "ratio web page / JPEG: %.2f (goal <= 1.5)\n", w / j }'
  rm -rf "$work/page"
  t_web=$(seconds /usr/bin/time -v "$cli" "${poster[@]}" --web "$work/page")
  peak_web=$(grep 'Maximum resident set size' "$work/log" | grep -o '[0-9]*$')
  wrote=$(grep -o 'Wrote web page .*' "$work/log" || true)
  t_jpeg=$(seconds /usr/bin/time -v "$cli" "${poster[@]}" --out "$work/poster.jpg")
  peak_jpeg=$(grep 'Maximum resident set size' "$work/log" | grep -o '[0-9]*$')
  echo "command line with --web: $t_web s in all; $wrote;" \
       "$(find "$work/page/mosaic_files" -name '*.jpg' | wc -l) tiles, $(du -sh "$work/page" | cut -f1)," \
       "peak resident $((peak_web / 1024)) MB (the same run with --out poster.jpg instead: $t_jpeg s," \
       "peak $((peak_jpeg / 1024)) MB)"
fi

if [[ $mode == memory || $mode == all ]]; then
  macro=(macro --home "$home" --library "$library" --source "$source" --seed 1 --set PaperBox=5
         --set ShapeBar=100 --set AmountBar=300 --parts 10,9 --tile-size 128 --out "$work/giga")
  t_parts=$(seconds "$cli" "${macro[@]}")
  grep -E '^grid|^Wrote' "$work/log"
  rm -rf "$work/giga-page"
  start=$(date +%s%N)
  /usr/bin/time -v "$cli" "${macro[@]}" --web "$work/giga-page" --join-parts >"$work/join.log" 2>&1 ||
    { cat "$work/join.log" >&2; exit 1; }
  end=$(date +%s%N)
  peak=$(grep 'Maximum resident set size' "$work/join.log" | grep -o '[0-9]*$')
  dims=$(grep -o '\(Width\|Height\)="[0-9]*"' "$work/giga-page/mosaic.dzi" | tr '\n' ' ')
  echo "gigapixel: parts made in $t_parts s; joined into the web page ($dims) in" \
       "$(awk -v ns=$((end - start)) 'BEGIN { printf "%.1f", ns / 1e9 }') s (matching included)," \
       "peak resident $((peak / 1024)) MB; $(grep -o 'Wrote web page .*' "$work/join.log")"
  echo "  $(find "$work/giga-page/mosaic_files" -name '*.jpg' | wc -l) tiles, $(du -sh "$work/giga-page" | cut -f1)"
fi
