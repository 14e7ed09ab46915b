#!/usr/bin/env bash
# Resized copies for a library (Library > New with "Resize pictures", `library create --resize`)
# against ImageMagick's mogrify doing the same work on the same folder, in one run so that the load
# of a shared machine weighs on both alike: every picture centre-cropped to the square and resized
# to 96 x 96, written as JPEG. Prints copies per second of each and the ratio.
#
#   bench/resized-copies.sh [BUILD_DIR]   BUILD_DIR defaults to build-release (a Release build)
#
# The pictures are the corpus's tiles_big (10,000 JPEG pictures, longest side 256 px; COUNT takes
# the first COUNT of them, default all) in $CORPUS (default ~/.cache/tessarik-corpus, made by the
# shared make_corpus.sh). Needs mogrify (Debian package imagemagick: apt-get install imagemagick);
# this script installs nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-release}
cli="$build/tessarik-cli"
corpus=${CORPUS:-$HOME/.cache/tessarik-corpus}
count=${COUNT:-10000}
[[ -x $cli ]] || { echo "no $cli: build tessarik-cli in a Release tree first" >&2; exit 1; }
[[ -d $corpus/tiles_big ]] || { echo "no corpus at $corpus (tiles_big)" >&2; exit 1; }
mogrify=$(command -v mogrify || true)
[[ -n $mogrify ]] || { echo "mogrify is not installed (Debian package imagemagick)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/pictures" "$work/ours" "$work/magick"
mapfile -t files < <(find "$corpus/tiles_big" -maxdepth 1 -name '*.jpg' | sort)
for file in "${files[@]:0:count}"; do ln -s "$file" "$work/pictures/"; done
n=$(find "$work/pictures" -name '*.jpg' | wc -l)
"$cli" install --home "$work/home" >/dev/null

# Ours: the time the copies took, as the command reports it (the library's data follows and is
# not counted).
"$cli" library create --home "$work/home" --folder "$work/pictures" --name Copies --resize 96 \
  --copies-to "$work/ours" >"$work/ours.log"
ours=$(sed -n 's/^Copies took \([0-9.]*\) s$/\1/p' "$work/ours.log")
written=$(sed -n 's/^Copies: \([0-9]*\) written.*/\1/p' "$work/ours.log")
[[ $written == "$n" ]] || { echo "expected $n copies, got: $(cat "$work/ours.log")" >&2; exit 1; }

# ImageMagick: the same crop and size, written as JPEG; its own thread pool on both cores.
start=$(date +%s.%N)
"$mogrify" -path "$work/magick" -format jpg -resize '96x96^' -gravity center -extent 96x96 "$work/pictures"/*.jpg
end=$(date +%s.%N)
magick=$(echo "$end - $start" | bc -l)

printf "pictures: %d (%s)\n" "$n" "$corpus/tiles_big"
printf "tessarik: %.2f s, %.0f copies/s\n" "$ours" "$(echo "$n / $ours" | bc -l)"
printf "mogrify:  %.2f s, %.0f copies/s\n" "$magick" "$(echo "$n / $magick" | bc -l)"
printf "tessarik is %.1f x as fast\n" "$(echo "$magick / $ours" | bc -l)"
