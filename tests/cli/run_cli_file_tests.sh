#!/usr/bin/env bash
# End-to-end tests of tessarik-cli on a disk that fills up, under a file size limit and when Ctrl+C
# comes: files that belong together are written all or none, nothing half-written or temporary stays,
# and the failure says why in the system's words.
set -uo pipefail

cli=${1:?usage: run_cli_file_tests.sh path/to/tessarik-cli}
home=$(mktemp -d)
mounts=()
cleanup() {
  local m
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null; done
  rm -rf "$home"
}
trap cleanup EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_status() {  # expected, description, command...
  local expected=$1 description=$2; shift 2
  "$@" >"$home/out" 2>"$home/err"
  local status=$?
  [[ $status == "$expected" ]] || fail "$description: exit status $status, expected $expected ($(head -c 300 "$home/err"))"
}
# Runs the command with files limited to $1 KiB (bash's ulimit -f unit), as a full disk would.
limited() {
  local kib=$1; shift
  (ulimit -f "$kib" && exec "$@")
}
expect_error() {  # text, description: standard error holds the text
  grep -qF -- "$1" "$home/err" || fail "$2: no \"$1\" in: $(head -c 300 "$home/err")"
}
# No temporary file (".NAME.tmp-PID-N") in the folder.
expect_no_temporary() {  # folder, description
  local left
  left=$(find "$1" -maxdepth 1 -name '.*.tmp-*')
  [[ -z $left ]] || fail "$2: temporary files left: $left"
}
le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\x$(printf %02x $((($1 >> 16) & 255)))\\x$(printf %02x $((($1 >> 24) & 255)))"; }
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }
# make_bmp FILE WIDTH HEIGHT R G B: a flat 24-bit picture (WIDTH a multiple of 4, channels 1..255).
make_bmp() {
  local file=$1 w=$2 h=$3 r=$4 g=$5 b=$6
  local size=$((w * 3 * h))
  local pixel line="" i
  pixel=$(printf "\\x$(printf %02x "$b")\\x$(printf %02x "$g")\\x$(printf %02x "$r")")
  for ((i = 0; i < w; i++)); do line+="$pixel"; done
  {
    printf 'BM'; le32 $((54 + size)); le32 0; le32 54
    le32 40; le32 "$w"; le32 "$h"; le16 1; le16 24; le32 0; le32 "$size"; le32 2835; le32 2835; le32 0; le32 0
    for ((i = 0; i < h; i++)); do printf '%s' "$line"; done
  } >"$file"
}

libraries=$home/data/Libraries
expect_status 0 "install" "$cli" install --home "$home"
mkdir -p "$home/flat" "$home/other"
for r in 1 128 255; do for g in 1 128 255; do for b in 1 255; do
  make_bmp "$home/flat/tile-$r-$g-$b.bmp" 40 32 "$r" "$g" "$b"
done; done; done
for g in 30 90 150 210; do make_bmp "$home/other/o-$g.bmp" 40 32 200 "$g" 60; done
expect_status 0 "library create" "$cli" library create --home "$home" --folder "$home/flat" --name Flat
expect_status 0 "library create Other" "$cli" library create --home "$home" --folder "$home/other" --name Other
cp "$libraries/Flat.lst" "$home/Flat.lst.before"
cp "$libraries/Flat.dat" "$home/Flat.dat.before"
flat_unchanged() {  # description
  cmp -s "$libraries/Flat.lst" "$home/Flat.lst.before" && cmp -s "$libraries/Flat.dat" "$home/Flat.dat.before" ||
    fail "$1: the library Flat changed"
  expect_no_temporary "$libraries" "$1"
}
listed() { "$cli" library list --home "$home" 2>/dev/null | tr '\n' ' '; }
libraries_before=$(listed)

# A file size limit (ulimit -f) once ended the program with SIGXFSZ (status 153, no word, a hidden
# temporary file left). The write now fails with "File too large", said, with status 1.
run=(--home "$home" --library Flat --seed 1 --quiet)
analysis=(--home "$home" --library Flat --seed 1)
expect_status 1 "mosaic past the file size limit" limited 16 "$cli" mosaic "${run[@]}" --out "$home/big.bmp"
expect_error "File too large" "mosaic past the file size limit"
[[ ! -e $home/big.bmp ]] || fail "a mosaic past the file size limit was written"
expect_no_temporary "$home" "mosaic past the file size limit"

# The PDF writer says why it failed, as every other writer does.
expect_status 1 "print past the file size limit" limited 16 "$cli" print "${run[@]}" --pdf "$home/big.pdf"
expect_error "The PDF file could not be written: File too large: $home/big.pdf" "print past the file size limit"
[[ ! -e $home/big.pdf ]] || fail "a print past the file size limit was written"
expect_no_temporary "$home" "print past the file size limit"

# Library files: the list of Flat's 18 pictures fits in 2 KiB, their data file does not. Neither
# is written; an old library of that name stays whole, a new name is not listed.
for name in Flat Fresh; do
  limited 2 "$cli" library create --home "$home" --folder "$home/flat" --name "$name" --replace >"$home/out" 2>"$home/err"
  status=$?
  # 1 or 2: which status a file that could not be written gives is the command line's own matter.
  [[ $status == 1 || $status == 2 ]] || fail "library create $name past the file size limit: exit status $status"
  expect_error "File too large" "library create $name past the file size limit"
  flat_unchanged "library create $name past the file size limit"
done
expect_status 1 "library merge past the file size limit" \
  limited 2 "$cli" library merge Flat Other --name Flat --replace --home "$home"
expect_error "File too large" "library merge past the file size limit"
flat_unchanged "library merge past the file size limit"
expect_status 1 "library merge into a new name past the file size limit" \
  limited 2 "$cli" library merge Flat Other --name Both --home "$home"
[[ $(listed) == "$libraries_before" ]] || fail "failed creates and merges changed the libraries: $(listed)"
[[ ! -e $libraries/Fresh.lst && ! -e $libraries/Both.lst && ! -e $libraries/Fresh.dat && ! -e $libraries/Both.dat ]] ||
  fail "a failed create or merge left files: $(ls "$libraries")"

# Reports and analysis pictures belong together: the stone data's table is small, its pictures are
# not; of the gray analysis's four pictures the first is the smallest.
mkdir -p "$home/reports"
expect_status 1 "stone data past the file size limit" \
  limited 64 "$cli" mosaic "${run[@]}" --stone-data --report-dir "$home/reports" --out "$home/m.jpg"
[[ -z $(ls -A "$home/reports") ]] || fail "stone data past the file size limit left: $(ls -A "$home/reports")"
expect_status 0 "gray" "$cli" gray "${analysis[@]}" --out-dir "$home/gray-full"
first_kib=$(($(stat -c %s "$home/gray-full/histograms.png") / 1024 + 1))
largest=$(stat -c %s "$home/gray-full"/*.png | sort -n | tail -1)
if ((largest > first_kib * 1024)); then
  expect_status 1 "gray past the file size limit" limited "$first_kib" "$cli" gray "${analysis[@]}" --out-dir "$home/gray"
  expect_error "File too large" "gray past the file size limit"
  [[ -z $(ls -A "$home/gray" 2>/dev/null) ]] || fail "gray past the file size limit left: $(ls -A "$home/gray")"
else
  echo "SKIP: the gray analysis's pictures are all of one size; no limit lets the first one through"
fi

# Ctrl+C while a create replaces a library: either the run ended first (status 0, the new library)
# or it stops (status 130) with the old library whole. The interrupt is sent once the create
# measures the pictures (its worker threads are running), so it usually lands half way.
mkdir -p "$home/many"
for ((i = 0; i < 400; i++)); do
  cp "$home/flat/tile-128-128-255.bmp" "$home/many/m$i.bmp"
done
"$cli" library create --home "$home" --folder "$home/many" --name Flat --replace >"$home/out" 2>"$home/err" &
pid=$!
for ((i = 0; i < 200000; i++)); do
  tasks=(/proc/$pid/task/*)
  [[ -e ${tasks[0]} ]] || break
  ((${#tasks[@]} > 1)) && break
done
kill -INT "$pid" 2>/dev/null
wait "$pid"
status=$?
echo "library create interrupted by Ctrl+C: exit status $status"
if [[ $status == 130 ]]; then
  flat_unchanged "library create stopped by Ctrl+C"
  grep -q "nothing was written" "$home/err" || fail "Ctrl+C: $(cat "$home/err")"
elif [[ $status == 0 ]]; then
  echo "SKIP: the create ended before the interrupt came; the new library must be whole"
  [[ $(wc -l <"$libraries/Flat.lst") == 400 && -s $libraries/Flat.dat ]] || fail "the create's library is not whole"
  cp "$libraries/Flat.lst" "$home/Flat.lst.before"
  cp "$libraries/Flat.dat" "$home/Flat.dat.before"
else
  fail "library create stopped by Ctrl+C: exit status $status ($(head -c 300 "$home/err"))"
fi
[[ $(listed) == "$libraries_before" ]] || fail "Ctrl+C changed the libraries: $(listed)"

# The reader of a macro mosaic's parts (the one module that links libvips, loaded on the first
# page made from parts): a copy of the program without it still exports a mosaic's page, and says
# that the module is missing before a macro run with --web starts, writing nothing.
mkdir -p "$home/lone"
cp "$cli" "$home/lone/tessarik-cli"
expect_status 0 "web page of a mosaic without the parts reader" "$home/lone/tessarik-cli" mosaic "${run[@]}" \
  --web "$home/lone-page"
[[ -f $home/lone-page/index.html && -f $home/lone-page/mosaic_files/0/0_0.jpg ]] ||
  fail "web page of a mosaic without the parts reader: no page"
rm -rf "$home/lone-page"
expect_status 1 "macro web page without the parts reader" "$home/lone/tessarik-cli" macro "${run[@]}" \
  --parts 2,1 --tile-size 48 --out "$home/lone-macro" --web "$home/lone-page"
expect_error "The web page exporter (its libvips pyramid module) is not installed: $home/lib/tessarik/" \
  "macro web page without the parts reader"
[[ ! -e $home/lone-page && ! -e $home/lone-macro_\ 1_\ 1.jpg ]] ||
  fail "macro web page without the parts reader: something was written"
rm -rf "$home/lone"

# Ctrl+C while the web page's pyramid is written stops it: status 130, the earlier page whole,
# no temporary folder. The program is paused (SIGSTOP) once its pyramid has tiles; only when fewer
# than half of them are written (many still to come, each a point where the writer asks to go on) is
# the interrupt sent, else the check is skipped.
poster=(--set PaperBox=2 --set ShapeBar=100 --set AmountBar=150 --set CellsizeBar=64)
expect_status 0 "web page" "$cli" mosaic "${run[@]}" "${poster[@]}" --web "$home/page"
total=$(find "$home/page/mosaic_files" -name '*.jpg' | wc -l)
cp "$home/page/mosaic.dzi" "$home/page.dzi.before"
"$cli" mosaic "${run[@]}" "${poster[@]}" --set CellsizeBar=60 --web "$home/page" >"$home/out" 2>"$home/err" &
pid=$!
staged=""
while kill -0 "$pid" 2>/dev/null; do
  for folder in "$home"/.page.tmp-*/mosaic_files; do
    [[ -d $folder ]] && staged=$folder
  done
  [[ -n $staged ]] && kill -STOP "$pid" && break
  sleep 0.02
done
written=0
[[ -n $staged ]] && written=$(find "$staged" -name '*.jpg' | wc -l)
if [[ -n $staged ]] && ((written * 2 < total)); then
  kill -INT "$pid"
  kill -CONT "$pid"
  wait "$pid"
  status=$?
  echo "web page interrupted by Ctrl+C after $written of about $total tiles: exit status $status"
  [[ $status == 130 ]] || fail "web page stopped by Ctrl+C: exit status $status ($(head -c 300 "$home/err"))"
  expect_error "The web page's export was stopped" "web page stopped by Ctrl+C"
  cmp -s "$home/page/mosaic.dzi" "$home/page.dzi.before" || fail "Ctrl+C changed the earlier web page"
  [[ -f $home/page/index.html ]] || fail "Ctrl+C took the earlier web page's index.html"
  expect_no_temporary "$home" "web page stopped by Ctrl+C"
else
  kill -CONT "$pid" 2>/dev/null
  wait "$pid"
  echo "SKIP: the web page's pyramid was past half way ($written of about $total tiles) when seen"
fi

# A real full disk and a read-only folder: a small tmpfs, where this machine lets the tests mount
# one (as root, with the permission to mount).
full=$home/full
mkdir -p "$full" "$home/readonly"
if mount -t tmpfs -o size=256k tmpfs "$full" 2>/dev/null; then
  mounts+=("$full")
  # Filled up.
  head -c $((256 * 1024)) /dev/zero >"$full/filler" 2>/dev/null
  free_kib=$(df -k --output=avail "$full" | tail -1)
  echo "tmpfs: $free_kib KiB free"
  expect_status 1 "print onto a full disk" "$cli" print "${run[@]}" --pdf "$full/x.pdf"
  expect_error "The PDF file could not be written: No space left on device: $full/x.pdf" "print onto a full disk"
  expect_status 1 "gray onto a full disk" "$cli" gray "${analysis[@]}" --out-dir "$full/gray"
  expect_error "No space left on device" "gray onto a full disk"
  [[ -z $(ls -A "$full/gray" 2>/dev/null) ]] || fail "gray onto a full disk left: $(ls -A "$full/gray")"
  expect_status 1 "stone data onto a full disk" \
    "$cli" mosaic "${run[@]}" --stone-data --report-dir "$full/reports" --out "$home/m.jpg"
  [[ -z $(ls -A "$full/reports" 2>/dev/null) ]] || fail "stone data onto a full disk left: $(ls -A "$full/reports")"
  expect_status 1 "web page onto a full disk" "$cli" mosaic "${run[@]}" --web "$full/page"
  expect_error "No space left on device" "web page onto a full disk"
  [[ ! -e $full/page ]] || fail "web page onto a full disk left a folder: $(ls -A "$full/page")"
  expect_no_temporary "$full" "a full disk"
  if mount -t tmpfs -o ro,size=64k tmpfs "$home/readonly" 2>/dev/null; then
    mounts+=("$home/readonly")
    expect_status 1 "print into a read-only folder" "$cli" print "${run[@]}" --pdf "$home/readonly/x.pdf"
    expect_error "The PDF file could not be written: Read-only file system: $home/readonly/x.pdf" \
      "print into a read-only folder"
    expect_status 2 "web page into a read-only folder" "$cli" mosaic "${run[@]}" --web "$home/readonly/page"
    expect_error "The web page's folder cannot be written in: $home/readonly" "web page into a read-only folder"
  fi
else
  echo "SKIP: this machine does not let the tests mount a small tmpfs; the full-disk checks ran under ulimit -f only"
fi

if ((failures > 0)); then
  echo "$failures CLI file check(s) failed"
  exit 1
fi
echo "all CLI file checks passed"
