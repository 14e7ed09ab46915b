#!/usr/bin/env bash
# Macro mosaics, whole processes (wall time on a possibly shared machine; only ratios carry over):
#
#   1. speed: the parts of a 48-column mosaic of sources/boats_4x3_2048.jpg in 4 x 4 parts with
#      200-pixel tiles (MacroSizeBar 200, parts of 2400 pixels across), from a library of the first
#      2,000 pictures of tiles_big: one process rendering all 16 parts, then 16 processes of one
#      part each, two at a time under GNU parallel (each process matches the mosaic again from the
#      same --seed). Prints parts per minute of both.
#   2. memory (MODE=memory or all): a macro mosaic whose parts together hold more pixels than the
#      machine has memory: astronaut.jpg at 96 x 96 cells in 16 x 16 parts of 6 x 6 tiles of 1000
#      pixels, 256 parts of 6000 x 6000 pixels (27.6 GB as 24-bit pixels). One process, its
#      resident size sampled every few seconds beside the number of parts written, and the peak
#      from /usr/bin/time -v. LIMIT=SECONDS stops the run (as Ctrl+C does: the parts saved stay)
#      after that long, for a run that shows the resident size staying flat without waiting for
#      all 256 parts.
#
#   bench/macro-parts.sh [BUILD_DIR]     BUILD_DIR defaults to build-release
#   MODE=speed|memory|all (default speed)   WORK=DIR keeps the outputs there (default: a temporary
#   folder, removed at the end)   CORPUS=DIR (default ~/.cache/tessarik-corpus)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-release}
cli="$(pwd)/$build/tessarik-cli"
corpus=${CORPUS:-$HOME/.cache/tessarik-corpus}
mode=${MODE:-speed}
tiles="$corpus/tiles_big"
[[ -x $cli ]] || { echo "no $cli: build tessarik-cli first" >&2; exit 1; }
[[ -d $tiles && -d $corpus/sources ]] || { echo "no corpus at $corpus (tiles_big, sources)" >&2; exit 1; }
command -v parallel >/dev/null || { echo "GNU parallel is not installed (scripts/install-deps.sh)" >&2; exit 1; }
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

seconds() {
  local start end
  start=$(date +%s%N)
  "$@" >"$work/log" 2>&1 || { echo "failed: $*" >&2; cat "$work/log" >&2; exit 1; }
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.2f\n", ns / 1e9 }'
}

# The 2,000-picture library: links to the first 2,000 pictures of tiles_big.
if [[ ! -f $home/data/Libraries/Big2000.lst ]]; then
  mkdir -p "$work/big2000"
  pictures=("$tiles"/*.jpg)  # in name order
  for f in "${pictures[@]:0:2000}"; do ln -sf "$f" "$work/big2000/"; done
  t=$(seconds "$cli" library create --home "$home" --folder "$work/big2000" --name Big2000)
  echo "library of $(wc -l <"$home/data/Libraries/Big2000.lst") pictures made in $t s"
fi

if [[ $mode == speed || $mode == all ]]; then
  speed=(--home "$home" --library Big2000 --source "$corpus/sources/boats_4x3_2048.jpg" --seed 7
         --set AmountBar=48 --parts 4,4 --tile-size 200 --quiet)
  rm -rf "$work/seq" "$work/par"
  mkdir -p "$work/seq" "$work/par"
  "$cli" macro "${speed[@]/--quiet/--dpi}" 72 --only-part 1,1 --out "$work/probe" | head -1
  rm -f "$work"/probe_*
  sequential=$(seconds "$cli" macro "${speed[@]}" --out "$work/seq/Part")
  spread=$(seconds parallel -j2 --halt now,fail=1 "$cli" macro "${speed[@]}" --only-part {1},{2} \
    --out "$work/par/Part" ::: 1 2 3 4 ::: 1 2 3 4)
  same=0
  for part in "$work"/seq/Part_*.jpg; do
    # The parts differ only in the EXIF time they were written at: compare the pictures' bytes
    # from the first quantization table on.
    a=$(LC_ALL=C grep -obUaP '\xff\xdb' "$part" | head -1 | cut -d: -f1)
    b=$(LC_ALL=C grep -obUaP '\xff\xdb' "$work/par/$(basename "$part")" | head -1 | cut -d: -f1)
    cmp -s <(tail -c +$((a + 1)) "$part") <(tail -c +$((b + 1)) "$work/par/$(basename "$part")") && same=$((same + 1))
  done
  awk -v s="$sequential" -v p="$spread" -v same="$same" 'BEGIN {
    printf "4 x 4 parts at MacroSizeBar 200: sequential %.2f s (%.1f parts/min), parallel -j2 %.2f s (%.1f parts/min); %d of 16 parts equal\n",
      s, 16 * 60 / s, p, 16 * 60 / p, same }'
fi

if [[ $mode == memory || $mode == all ]]; then
  memory=(--home "$home" --library Big2000 --source "$corpus/sources/astronaut.jpg" --seed 7
          --set PaperBox=5 --set AmountBar=96 --set ShapeBar=100
          --parts 16,16 --tile-size 1000 --quiet)
  rm -rf "$work/huge"
  mkdir -p "$work/huge"
  geometry=$("$cli" macro "${memory[@]/--quiet/--dpi}" 72 --only-part 1,1 --out "$work/probe" | head -1)
  echo "$geometry"
  rm -f "$work"/probe_*
  read -r partW partH <<<"$(sed -E 's/.* ([0-9]+) x ([0-9]+) pixels each/\1 \2/' <<<"$geometry")"
  limit=${LIMIT:-0}
  start=$(date +%s)
  if ((limit > 0)); then
    timeout -s INT "$limit" /usr/bin/time -v "$cli" macro "${memory[@]}" --out "$work/huge/Huge" 2>"$work/time.txt" &
  else
    /usr/bin/time -v "$cli" macro "${memory[@]}" --out "$work/huge/Huge" 2>"$work/time.txt" &
  fi
  runner=$!
  # The tessarik-cli process under `timeout` and `time`.
  cli_below() {
    local pid=$1
    while [[ -n $pid && $(cat "/proc/$pid/comm" 2>/dev/null) != tessarik-cli ]]; do pid=$(pgrep -P "$pid" | head -1); done
    echo "$pid"
  }
  # The resident size of the tessarik-cli process every 10 s, beside the parts written so far.
  echo "seconds  parts  rss_MB"
  while kill -0 "$runner" 2>/dev/null; do
    pid=$(cli_below "$runner")
    if [[ -n $pid && -r /proc/$pid/status ]]; then
      rss=$(awk '/^VmRSS/ { print int($2 / 1024) }' "/proc/$pid/status" 2>/dev/null || echo "?")
      printf '%7d  %5d  %6s\n' $(($(date +%s) - start)) "$(find "$work/huge" -name 'Huge_*.jpg' | wc -l)" "$rss"
    fi
    sleep 10
  done
  wait "$runner" || true
  parts=$(find "$work/huge" -name 'Huge_*.jpg' | wc -l)
  elapsed=$(($(date +%s) - start))
  peak=$(awk -F': ' '/Maximum resident set size/ { print int($2 / 1024) }' "$work/time.txt")
  bytes=$(du -cb "$work"/huge/Huge_*.jpg | tail -1 | cut -f1)
  echo "parts written: $parts of 256 ($partW x $partH pixels each) in $elapsed s; peak resident size $peak MB"
  awk -v n="$parts" -v w="$partW" -v h="$partH" -v b="$bytes" 'BEGIN {
    printf "pixels written: %.1f GB as 24-bit pixels (%.1f GB as 32-bit); one part %.0f MB as 32-bit; files %.2f GB\n",
      n * w * h * 3 / 1e9, n * w * h * 4 / 1e9, w * h * 4 / 1048576, b / 1e9 }'
  free -m | awk '/^Mem:/ { print "this machine: " $2 " MB of memory" }'
fi
