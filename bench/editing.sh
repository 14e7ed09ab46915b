#!/usr/bin/env bash
# Editing speed on a 20,000-tile library: two libraries of the corpus's tiles_big (10,000 pictures)
# merged, a 100-column mosaic of boats_4x3_2048.jpg at 48-pixel cells, then the
# benchmarks of bench/EditingBench.cpp (selecting a cell with its 18 substitutes; "Change all" on
# a tile 200 cells show).
#
#   bench/editing.sh [BUILD_DIR]   BUILD_DIR defaults to build
#
# The corpus is $CORPUS (default ~/.cache/tessarik-corpus; made by the shared make_corpus.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
corpus=${CORPUS:-$HOME/.cache/tessarik-corpus}
for program in tessarik-cli tessarik_bench; do
  [[ -x $build/$program ]] || { echo "no $build/$program: build it first" >&2; exit 1; }
done
[[ -d $corpus/tiles_big ]] || { echo "no corpus at $corpus (tiles_big)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tessarik-cli" install --home "$work" >/dev/null
"$build/tessarik-cli" library create --home "$work" --folder "$corpus/tiles_big" --name Big >/dev/null
# A library is not merged with itself: a second library of the same pictures gives the 20,000.
"$build/tessarik-cli" library create --home "$work" --folder "$corpus/tiles_big" --name Big2 >/dev/null
"$build/tessarik-cli" library merge Big Big2 --name Big20k --home "$work" >/dev/null
"$build/tessarik-cli" library info Big20k --home "$work" | grep -i tiles
TESSARIK_EDIT_HOME=$work TESSARIK_EDIT_SOURCE=$corpus/sources/boats_4x3_2048.jpg \
  "$build/tessarik_bench" --benchmark_filter='SelectCell|ChangeAll200'
