#!/usr/bin/env bash
# Start-up of the desktop program and the time from Start to the result shown, as the program
# itself reports them with --startup-report (milliseconds since the process was created, to the
# kernel's 10 ms tick, and the resident memory at that moment):
#   a) start-up of a fresh installation, which has only the emergency library (each run on a
#      newly installed home, so every run is a first start);
#   b) start-up with a library of 20,000 pictures of 96 × 72 as the current library;
#   c) Start on the 48 × 36 grid of 48-pixel cells of bench/mosaic-runs.sh against its library of
#      2,000 pictures of 400 × 300 (the settings saved as the home's default project, which the
#      program applies at start, and the library stored as the current one): click to result shown.
# Five runs of each (STARTUP_RUNS=N for another number); prints the minimum and the median.
# The homes of b) and c) are started once before their measured runs, so that those are ordinary
# starts with warm file caches.
#
#   bench/startup.sh [BUILD_DIR]           BUILD_DIR defaults to build-release, a Release build of
#                                          the targets tessarik and tessarik-cli
#
# The display is a virtual one from xvfb-run, or Qt's offscreen platform when xvfb-run is missing.
# The picture folders live under $TESSARIK_BENCH_DIR (default /tmp/tessarik-bench-library):
# 400x300-2000 is the library benchmark's folder (bench/library-data.sh), 96x72-20000 is made here
# on the first run; either is generated here when missing, by a small program built against the
# core with the benchmarks' picture generator (bench/BenchPictures.h). Everything else goes to a
# temporary folder that is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-release}
program="$build/tessarik"
cli="$build/tessarik-cli"
root=${TESSARIK_BENCH_DIR:-/tmp/tessarik-bench-library}
runs=${STARTUP_RUNS:-5}
for binary in "$program" "$cli"; do
  [[ -x $binary ]] || { echo "no $binary: build tessarik and tessarik-cli in a Release tree first" >&2; exit 1; }
done
if command -v xvfb-run >/dev/null; then
  display=(xvfb-run -a -s "-screen 0 1280x900x24")
else
  display=(env QT_QPA_PLATFORM=offscreen)
  echo "xvfb-run not found: Qt's offscreen platform is used"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# pictures W H COUNT MODE: the folder of COUNT JPEG pictures of W × H (made once, then reused).
# Picture k is the photo-like base picture with red shifted by 3k and green by 7k, as the library
# benchmark makes them; MODE "distinct" also shifts blue by 13 for every 256 pictures, so that no
# two of more than 256 pictures have the same colours.
pictures() {
  local w=$1 h=$2 count=$3 mode=$4
  local folder="$root/${w}x${h}-$count"
  if [[ ! -f $folder.complete ]]; then
    if [[ ! -x $work/make-pictures ]]; then
      cat >"$work/make-pictures.cpp" <<'EOF'
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchPictures.h"
#include "imaging/PictureIO.h"

// make-pictures W H COUNT FOLDER distinct|same
int main(int argc, char** argv) {
  if (argc != 6) return 2;
  const int w = std::atoi(argv[1]), h = std::atoi(argv[2]), count = std::atoi(argv[3]);
  const std::string folder = argv[4];
  const bool distinct = std::string(argv[5]) == "distinct";
  const tessarik::Bitmap32 base = tessarik::bench::PhotoLike(w, h, w / 20, h / 15);
  tessarik::Bitmap32 picture;
  for (int k = 1; k <= count; ++k) {
    picture = base;
    const int blue = distinct ? 13 * ((k - 1) / 256) : 0;
    for (int64_t i = 0; i < picture.PixelCount(); ++i) {
      tessarik::Pixel32& p = picture.Data()[i];
      p.r = static_cast<uint8_t>(p.r + 3 * k);
      p.g = static_cast<uint8_t>(p.g + 7 * k);
      p.b = static_cast<uint8_t>(p.b + blue);
    }
    char name[32];
    std::snprintf(name, sizeof name, "/p%05d.jpg", k);
    if (!tessarik::WriteJpeg(folder + name, picture, 85, 72)) return 1;
  }
  return 0;
}
EOF
      echo "building the picture generator" >&2
      "${CXX:-c++}" -std=c++20 -O2 -Isrc -Ibench "$work/make-pictures.cpp" "$build/libtessarik_core.a" \
        -ljpeg -lpng -ltiff -lgif -lwebp -lz -pthread -o "$work/make-pictures"
    fi
    echo "making $count pictures of $w x $h in $folder" >&2
    mkdir -p "$folder"
    "$work/make-pictures" "$w" "$h" "$count" "$folder" "$mode"
    # The marker sits beside the folder, so that the folder holds nothing but the pictures.
    echo ok >"$folder.complete"
  fi
  echo "$folder"
}

# home NAME: a newly installed home for the program and the command-line tool.
home() {
  "$cli" install --home "$work/$1" >/dev/null
  echo "$work/$1"
}

# make_current HOME LIBRARY: stores LIBRARY as the current library in the home's settings store.
make_current() {
  local store="$1/config/registry.ini"
  awk -v value="Library=$2.lst" '
    /^\[/ { main = ($0 == "[Software\\Vandrel\\TessarikPro]") }
    main && /^Library=/ { next }
    { print }
    $0 == "[Software\\Vandrel\\TessarikPro]" { print value }' "$store" >"$store.new"
  mv "$store.new" "$store"
}

# gui HOME OPTIONS...: runs the program once on HOME and prints its report lines.
gui() {
  local home=$1; shift
  if ! TESSARIK_CONFIG_DIR="$home/config" TESSARIK_DATA_DIR="$home/data" \
       "${display[@]}" "$program" --startup-report "$@" >"$work/out" 2>"$work/err"; then
    cat "$work/out" "$work/err" >&2
    return 1
  fi
  cat "$work/out"
}

# summary LABEL WORD FILE: min and median of the time and the memory of FILE's lines
# "WORD <ms> ms, <rss> MB".
summary() {
  local label=$1 word=$2 file=$3
  stats() {
    sort -n | awk '{ v[NR] = $1 }
      END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "min %5.0f  median %5.0f", v[1], m }'
  }
  printf "%-42s %s ms   memory %s MB\n" "$label" \
    "$(awk -v w="$word" '$1 == w { print $2 }' "$file" | stats)" \
    "$(awk -v w="$word" '$1 == w { print $4 }' "$file" | stats)"
}

small=$(pictures 400 300 2000 same)
large=$(pictures 96 72 20000 distinct)

echo "preparing: library of 20000 pictures"
big=$(home big)
"$cli" library create --home "$big" --folder "$large" --name Big >/dev/null
make_current "$big" Big
gui "$big" >/dev/null

echo "preparing: library of 2000 pictures, 48 x 36 default project"
grid=$(home grid)
"$cli" library create --home "$grid" --folder "$small" --name Bench >/dev/null
make_current "$grid" Bench
# The first start writes a default project of the designed settings; the grid's replaces it.
gui "$grid" >/dev/null
"$cli" project save "$grid/data/Projects/Default.tpr" --home "$grid" \
  --set ShapeBar=100 --set AmountBar=48 --set CellsizeBar=48 >/dev/null

for ((run = 1; run <= runs; ++run)); do
  gui "$(home "fresh$run")" >>"$work/a"
  gui "$big" >>"$work/b"
  gui "$grid" --start >>"$work/c"
done
# The mosaic's size shows that the grid's settings were applied.
result=$(sed -n 's/^tessarik: result of //p' "$work/err")

echo "$runs runs each"
summary "a) start-up, emergency library" ready "$work/a"
summary "b) start-up, library of 20000 pictures" ready "$work/b"
summary "c) start-up, library of 2000 pictures" ready "$work/c"
summary "c) Start to result, 48 x 36 cells" result "$work/c"
echo "   (result picture of $result)"
