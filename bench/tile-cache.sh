#!/usr/bin/env bash
# The prepared-tile cache on disk, measured: whole `tessarik-cli mosaic` processes with the cache
# off (TESSARIK_TILE_CACHE_MB=0), cold (emptied before the run, so the run fills it) and warm (as
# the previous run left it), taking turns within each round so that the load of a shared machine
# weighs on all three alike; the 48 x 36 mosaic at 48 px and the 150 x 112 poster at 64 px from the
# 1,500 photos of the corpus. Prints the median and minimum wall time of ROUNDS rounds (default 7),
# the median processor time (user + system, which the load of other programs moves less) and the
# cache's size after a run.
#
#   bench/tile-cache.sh [BUILD_DIR] [BASE_CLI]   BUILD_DIR defaults to build-release; BASE_CLI, a
#                                                 tessarik-cli of another build, runs as a fourth turn
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-release}
base=${2:-}
cli="$build/tessarik-cli"
corpus=${CORPUS:-$HOME/.cache/tessarik-corpus}
rounds=${ROUNDS:-7}
tiles="$corpus/tiles_photo"
source="$corpus/sources/boats_4x3_2048.jpg"
[[ -x $cli ]] || { echo "no $cli" >&2; exit 1; }
[[ -z $base || -x $base ]] || { echo "no $base" >&2; exit 1; }
[[ -d $tiles && -f $source ]] || { echo "no corpus at $corpus (tiles_photo, sources/boats_4x3_2048.jpg)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home="$work/home"
"$cli" install --home "$home" >/dev/null
"$cli" library create --home "$home" --folder "$tiles" --name Photos >/dev/null

# seconds COMMAND...: the command's wall time and its processor time (user + system), in seconds.
seconds() {
  /usr/bin/time -f '%e %U %S' -o "$work/time" "$@" >"$work/log" 2>&1 ||
    { echo "failed: $*" >&2; cat "$work/log" >&2; exit 1; }
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' "$work/time"
}
# stats FILE: median and minimum of the wall times, and the median processor time.
stats() {
  awk '{ print $1 }' "$1" | sort -n | awk '{ v[NR] = $1 }
    END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "wall median %6.3f s  min %6.3f s", m, v[1] }'
  awk '{ print $2 }' "$1" | sort -n | awk '{ v[NR] = $1 }
    END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf " | processor median %6.3f s", m }'
}

echo "corpus $corpus; $rounds rounds; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
cases=("48x36:--set ShapeBar=100 --set AmountBar=48 --set CellsizeBar=48"
       "poster:--set PaperBox=2 --set ShapeBar=100 --set AmountBar=150 --set CellsizeBar=64")
for case in "${cases[@]}"; do
  IFS=: read -r name settings <<<"$case"
  # shellcheck disable=SC2206
  run=(mosaic --home "$home" --library Photos --source "$source" $settings --seed 1 --out "$work/$name.jpg")
  for ((round = 1; round <= rounds; ++round)); do
    TESSARIK_TILE_CACHE_MB=0 seconds "$cli" "${run[@]}" >>"$work/$name.off"
    rm -rf "$home/cache"
    seconds "$cli" "${run[@]}" >>"$work/$name.cold"
    seconds "$cli" "${run[@]}" >>"$work/$name.warm"
    [[ -z $base ]] || seconds "$base" "${run[@]}" >>"$work/$name.base"
  done
  printf '%-7s cache off  %s\n' "$name" "$(stats "$work/$name.off")"
  printf '%-7s cache cold %s\n' "$name" "$(stats "$work/$name.cold")"
  printf '%-7s cache warm %s   (%s entries, %s)\n' "$name" "$(stats "$work/$name.warm")" \
    "$(find "$home/cache/tiles" -name '*.tile' | wc -l)" "$(du -sh "$home/cache/tiles" | cut -f1)"
  [[ -z $base ]] || printf '%-7s base build %s\n' "$name" "$(stats "$work/$name.base")"
done
