#!/usr/bin/env bash
# End-to-end tests of tessarik-cli: what a user types and what comes out.
set -uo pipefail

cli=${1:?usage: run_cli_tests.sh path/to/tessarik-cli}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_status() {  # expected, description, command...
  local expected=$1 description=$2; shift 2
  "$@" >"$home/out" 2>"$home/err"
  local status=$?
  [[ $status == "$expected" ]] || fail "$description: exit status $status, expected $expected ($(head -c 300 "$home/err"))"
}
expect_line() {  # file, line
  grep -qxF -- "$2" "$1" || fail "missing line '$2' in $(basename "$1")"
}
le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\x$(printf %02x $((($1 >> 16) & 255)))\\x$(printf %02x $((($1 >> 24) & 255)))"; }
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }
# make_bmp FILE WIDTH HEIGHT R G B: a flat 24-bit picture. WIDTH is a multiple of 4 (rows need no
# padding) and the channels are 1..255 (the shell's strings cannot hold a zero byte).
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
starts() { grep -i '^Starts=' "$home/config/registry.ini" | cut -d= -f2; }

expect_status 0 "help" "$cli" --help
grep -q "tessarik-cli settings" "$home/out" || fail "help does not document settings"
# The version of the build, four numbers, and as the about box shows it.
expect_status 0 "version" "$cli" --version
grep -qE '^tessarik-cli \(Tessarik Pro\) [0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$' "$home/out" || fail "version line: $(head -1 "$home/out")"
version=$(head -1 "$home/out" | cut -d' ' -f4)
IFS=. read -r major minor release build <<<"$version"
expect_line "$home/out" "Tessarik Pro v$major.$minor build $build"

# Nothing works before the installation step; it says why.
expect_status 1 "settings before install" "$cli" settings --home "$home"
grep -q "run .tessarik-cli install." "$home/err" || fail "no installation message: $(cat "$home/err")"

expect_status 0 "install" "$cli" install --home "$home"
[[ -d "$home/data/Libraries" && -f "$home/config/registry.ini" ]] || fail "install created no folders or store"
[[ -f "$home/data/Projects/Default.tpr" ]] || fail "install wrote no default project"
# A fresh installation starts clean: the first command shows no error.
expect_status 0 "first command after install" "$cli" lists --home "$home"
grep -q "error" "$home/err" && fail "the first command after install showed an error: $(cat "$home/err")"
sed -i 's/^Skin=0/Skin=3/' "$home/config/registry.ini"
expect_status 0 "install again" "$cli" install --home "$home"
grep -qx "Skin=3" "$home/config/registry.ini" || fail "a second install overwrote the user's Skin"

expect_status 0 "settings with changes" "$cli" settings --home "$home" --set CellsizeBar=48 --set MaskSizeBar=75
expect_line "$home/out" "SF: 1.5"
expect_line "$home/out" "cellW: 72"
expect_line "$home/out" "Snapshot1: 48"
expect_line "$home/out" "Snapshot43: 75"
[[ $(grep -c '^Snapshot' "$home/out") == 59 ]] || fail "settings did not print 59 snapshot values"
# The run's weights, shadow and margin as a run with these settings computes them.
expect_status 0 "settings of a run" "$cli" settings --home "$home" --set ColzBar=2 --set BlendBar=10 --set ShadeSizeBar=6
expect_line "$home/out" "colorizeWeight: 230"
expect_line "$home/out" "blendWeight: 128"
expect_line "$home/out" "shadowSize: 6"
expect_line "$home/out" "margin: 18"

# Bad input: one clear line, status 2, nothing written (not even the start count).
before=$(starts)
expect_status 2 "unknown control" "$cli" settings --home "$home" --set NoSuchBar=3
grep -q "no control named NoSuchBar" "$home/err" || fail "unknown control message: $(cat "$home/err")"
expect_status 2 "value not a number" "$cli" settings --home "$home" --set CellsizeBar=4x
expect_status 2 "check box value" "$cli" settings --home "$home" --set ColBox=2
[[ $(starts) == "$before" ]] || fail "bad input changed the start count"

# The masks and textures lists are filled at start: an entry of them can be chosen, one beyond
# them is refused with the list's range.
expect_status 0 "choose a mask and a texture" "$cli" settings --home "$home" --set MskCombo=1 --set TxtCombo=2
expect_line "$home/out" "Snapshot52: 2"
expect_status 2 "mask beyond the list" "$cli" settings --home "$home" --set MskCombo=99
grep -q "MskCombo takes a list index from 0 to " "$home/err" || fail "mask range message: $(cat "$home/err")"

# The Start command, headless.
expect_status 0 "mosaic" "$cli" mosaic --home "$home" --seed 1 --out "$home/result.jpg"
[[ $(od -An -tx1 -N3 "$home/result.jpg" | tr -d ' ') == "ffd8ff" ]] || fail "result.jpg is not a JPEG"
grep -q "Wrote .*result.jpg: 896 x 680 pixels" "$home/out" || fail "mosaic output: $(cat "$home/out")"
expect_status 0 "mosaic as BMP" "$cli" mosaic --home "$home" --out "$home/result.bmp" --set AmountBar=30
[[ $(head -c 2 "$home/result.bmp") == "BM" ]] || fail "result.bmp is not a BMP"

# Adaptive patterns: L = 4 raises the amount to 32, so 4 coarse cells of 8 finest cells of 36 pixels.
adaptive=(--set SmartRB=1 --set NestBar=4 --set AccuBar=6 --seed 1)
expect_status 0 "adaptive mosaic" "$cli" mosaic --home "$home" "${adaptive[@]}" --out "$home/adaptive1.bmp"
grep -q "Wrote .*adaptive1.bmp: 1184 x 896 pixels" "$home/out" || fail "adaptive output: $(cat "$home/out")"
expect_status 0 "adaptive mosaic again" "$cli" mosaic --home "$home" "${adaptive[@]}" --out "$home/adaptive2.bmp"
cmp -s "$home/adaptive1.bmp" "$home/adaptive2.bmp" || fail "the same adaptive run gave two pictures"
expect_status 0 "grid mosaic of the same size" "$cli" mosaic --home "$home" --set AmountBar=32 --seed 1 \
  --out "$home/grid32.bmp"
! cmp -s "$home/adaptive1.bmp" "$home/grid32.bmp" || fail "adaptive patterns ran the grid engine"

# settings tells the result size of the run these settings make: rotated and resized masks,
# shadows, adaptive patterns, circles.
while read -r -a agree; do
  expect_status 0 "settings ${agree[*]}" "$cli" settings --home "$home" "${agree[@]}"
  size="$(sed -n 's/^resultW: //p' "$home/out") x $(sed -n 's/^resultH: //p' "$home/out")"
  expect_status 0 "mosaic ${agree[*]}" "$cli" mosaic --home "$home" --seed 1 "${agree[@]}" --out "$home/agree.bmp"
  grep -q "Wrote .*agree.bmp: $size pixels" "$home/out" || fail "settings ${agree[*]} gave $size: $(cat "$home/out")"
done <<'EOF'
--set CellsizeBar=48 --set RotMaskBox=1
--set CellsizeBar=44 --set MaskSizeBar=72 --set RotMaskBox=1 --set MaskBox=1
--set ShadBox=1 --set ShadeSizeBar=5 --set ShadeDepthBar=-3
--set SmartRB=1 --set NestBar=3 --set AmountBar=24 --set CellsizeBar=40
--set Radio2=1 --set CircAmountBar=12
EOF

# Circles, spirals and hexagons, with the pattern centre; the preview of a pattern before a run.
for pattern in Radio2 Radio3 Radio4; do
  expect_status 0 "mosaic with $pattern" "$cli" mosaic --home "$home" --seed 1 --set $pattern=1 --center 0.3,0.6 \
    --out "$home/$pattern.jpg"
  grep -q "Wrote .*$pattern.jpg" "$home/out" || fail "$pattern output: $(cat "$home/out")"
done
expect_status 0 "hexagon preview" "$cli" preview --home "$home" --set Radio4=1 --set CircTransBar=60 --out "$home/hex.png"
[[ $(od -An -c -j1 -N3 "$home/hex.png" | tr -d ' ') == "PNG" ]] || fail "hex.png is not a PNG"
expect_status 0 "circle preview" "$cli" preview --home "$home" --set Radio2=1 --center 0,0 --out "$home/circle.png"
cmp -s "$home/hex.png" "$home/circle.png" && fail "the circle and hexagon previews are the same picture"
expect_status 2 "a centre outside the picture" "$cli" mosaic --home "$home" --center 1.5,0.5 --out "$home/x.jpg"
grep -q -- "--center takes two fractions" "$home/err" || fail "centre message: $(cat "$home/err")"
expect_status 2 "a preview as JPEG" "$cli" preview --home "$home" --out "$home/x.jpg"
expect_status 0 "adaptive preview" "$cli" preview --home "$home" --set SmartRB=1 --set NestBar=4 --set CircTransBar=100 \
  --out "$home/adaptive.png"
expect_status 0 "rectangular preview" "$cli" preview --home "$home" --set CircTransBar=100 --out "$home/grid.png"
cmp -s "$home/adaptive.png" "$home/grid.png" && fail "the adaptive preview shows the rectangular grid"

# Printing into a PDF file: the page count, and where the picture lands on the pages that poppler
# renders. The mosaic of a flat picture (tiles cut from it) is one colour inside a white margin of
# 16 pixels: 896 x 680 pixels, its colour in columns and rows 16..879 and 16..663.
# ink_box FILE.pgm: "LEFT TOP RIGHT BOTTOM" of the pixels darker than 200 in a binary PGM, or "none".
ink_box() {
  local w
  w=$(sed -n 2p "$1" | cut -d' ' -f1)
  tail -c +$(($(head -n 3 "$1" | wc -c) + 1)) "$1" | od -An -v -tu1 -w"$w" | awk '
    { for (x = 1; x <= NF; x++) if ($x < 200) {
        if (!found || x - 1 < l) l = x - 1
        if (!found || x - 1 > r) r = x - 1
        if (!found) t = NR - 1
        b = NR - 1; found = 1 } }
    END { if (found) print l, t, r, b; else print "none" }'
}
# near_box FILE.pgm "L T R B": each edge within 2 pixels.
near_box() {
  local got
  got=$(ink_box "$1")
  read -r -a g <<<"$got"
  read -r -a e <<<"$2"
  for k in 0 1 2 3; do
    if [[ -z ${g[$k]:-} || ${g[$k]} == none ]] || ((g[k] - e[k] > 2 || e[k] - g[k] > 2)); then
      fail "$(basename "$1"): the picture lies at $got, expected about $2"
      return
    fi
  done
}
if command -v pdfinfo >/dev/null && command -v pdftoppm >/dev/null; then
  make_bmp "$home/flat.bmp" 400 300 40 90 160
  print=(print --home "$home" --seed 1 --source "$home/flat.bmp" --tiles-from-source)
  # One landscape A4 page at 300 dpi (3508 x 2480): the picture fills its height from the top left,
  # 3.647 printer pixels a picture pixel. At 30 dpi: columns 6..320, rows 6..242 of 351 x 248.
  expect_status 0 "print on one page" "$cli" "${print[@]}" --pdf "$home/one.pdf"
  grep -q "Printed .*one.pdf: 1 page (1 x 1) of 3508 x 2480 printer pixels, landscape, picture at 100%" "$home/out" ||
    fail "print output: $(cat "$home/out")"
  pdfinfo "$home/one.pdf" >"$home/info"
  expect_line "$home/info" "Pages:           1"
  grep -q "Page size: *841.92 x 595.2 pts" "$home/info" || fail "print page size: $(cat "$home/info")"
  pdftoppm -r 30 -gray "$home/one.pdf" "$home/one"
  near_box "$home/one-1.pgm" "6 6 320 242"
  # Centred, it moves right by Round((961.87 - 896) / 2) = 33 picture pixels, 12 at 30 dpi.
  expect_status 0 "print centred" "$cli" "${print[@]}" --center --pdf "$home/centred.pdf"
  pdftoppm -r 30 -gray "$home/centred.pdf" "$home/centred"
  near_box "$home/centred-1.pgm" "18 6 332 242"
  # Portrait, centred, 2 x 2 pages, column by column: the page-sized picture B (896 x 1267, the
  # picture at row 294) cut at column 448 and row 634, each part 5.54 times enlarged.
  expect_status 0 "print on 2 x 2 pages" "$cli" "${print[@]}" --portrait --center --pages 2 --pdf "$home/four.pdf"
  pdfinfo "$home/four.pdf" >"$home/info"
  expect_line "$home/info" "Pages:           4"
  pdftoppm -r 30 -gray "$home/four.pdf" "$home/four"
  near_box "$home/four-1.pgm" "9 172 247 350"  # top left
  near_box "$home/four-2.pgm" "9 0 247 179"    # bottom left
  near_box "$home/four-3.pgm" "0 172 239 350"  # top right
  near_box "$home/four-4.pgm" "0 0 239 179"    # bottom right
  expect_status 0 "print on 16 x 16 pages" "$cli" "${print[@]}" --pages 16 --quiet --pdf "$home/many.pdf"
  pdfinfo "$home/many.pdf" | grep -q "^Pages: *256$" || fail "16 pages per side did not give 256 pages"
else
  echo "pdfinfo or pdftoppm missing (poppler-utils): the PDF pages are not checked"
fi
expect_status 2 "print with 17 pages per side" "$cli" print --home "$home" --pages 17 --pdf "$home/x.pdf"
expect_status 2 "print into a file that is not PDF" "$cli" print --home "$home" --pdf "$home/x.ps"
expect_status 2 "print into a missing folder" "$cli" print --home "$home" --pdf "$home/no/such/x.pdf"
expect_status 2 "print both filled and scaled" "$cli" print --home "$home" --fill --scale 50 --pdf "$home/x.pdf"
expect_status 2 "a centre flag outside print" "$cli" mosaic --home "$home" --center --out "$home/x.jpg"
# A PDF that cannot be put in place leaves nothing behind, not even its temporary file.
mkdir -p "$home/taken.pdf" "$home/pdfs"
expect_status 1 "print over a folder" "$cli" print --home "$home" --seed 1 --pdf "$home/taken.pdf"
[[ -z $(find "$home" -maxdepth 1 -name '.taken.pdf*') ]] || fail "a failed print left its temporary file"
[[ -d "$home/taken.pdf" ]] || fail "the folder in the way was replaced"
[[ ! -e "$home/x.pdf" ]] || fail "a refused print wrote a file"

printf 'not a picture' >"$home/bad.jpg"
expect_status 2 "source that is not a picture" "$cli" mosaic --home "$home" --source "$home/bad.jpg" --out "$home/x.jpg"
expect_status 2 "missing source" "$cli" mosaic --home "$home" --source "$home/none.png" --out "$home/x.jpg"
expect_status 2 "missing output folder" "$cli" mosaic --home "$home" --out "$home/no/such/x.jpg"
expect_status 2 "unknown output type" "$cli" mosaic --home "$home" --out "$home/x.gif"
[[ ! -e "$home/x.jpg" && ! -e "$home/x.gif" ]] || fail "a failed run wrote a file"

# A library of flat colours, then matching against it.
mkdir -p "$home/pictures"
for r in 1 128 255; do for g in 1 128 255; do for b in 1 255; do
  make_bmp "$home/pictures/tile-$r-$g-$b.bmp" 40 32 "$r" "$g" "$b"
done; done; done
make_bmp "$home/pictures/tiny.bmp" 12 12 9 9 9  # below 16 x 16: left out
expect_status 0 "library create" "$cli" library create --home "$home" --folder "$home/pictures" --name Flat
grep -q "Created library Flat: 18 tiles" "$home/out" || fail "library create: $(cat "$home/out")"
[[ $(wc -l <"$home/data/Libraries/Flat.lst") == 18 ]] || fail "the list file was not rewritten without tiny.bmp"
expect_status 0 "library list" "$cli" library list --home "$home"
expect_line "$home/out" "Flat"
expect_status 0 "library info" "$cli" library info Flat --home "$home"
expect_line "$home/out" "tiles: 18"
expect_line "$home/out" "data file: present"
expect_line "$home/out" "folder: $home/data/Libraries"
grep -q "^date: [A-Z][a-z]*day, [0-9]* [A-Z][a-z]* 20[0-9][0-9], [0-2][0-9]:[0-5][0-9]$" "$home/out" || fail "library info: no date: $(cat "$home/out")"
expect_status 2 "library info of a missing library" "$cli" library info Nothing --home "$home"

# "Black and white optimized": the analysis before the run gives cells the tiles of their levels
# as their last candidate (rank 2 x DistBar = 12); the gray command prints the quality and writes
# the window's pictures.
expect_status 0 "match, black and white" "$cli" match --home "$home" --library Flat --set MethodBox=5 --csv "$home/bw.csv"
cut -d, -f4 "$home/bw.csv" | grep -qx 12 || fail "match --set MethodBox=5: no cell took its level's tile: $(head -3 "$home/bw.csv")"
expect_status 0 "mosaic, black and white" "$cli" mosaic --home "$home" --library Flat --set MethodBox=5 --set AutoBlend=1 --out "$home/bw.jpg"
[[ -s "$home/bw.jpg" ]] || fail "mosaic --set MethodBox=5 wrote no picture"
expect_status 0 "gray" "$cli" gray --home "$home" --library Flat --set DistBar=2 --out-dir "$home/gray"
grep -qE "^Gray quality: ([0-9]|[1-9][0-9]|100)%$" "$home/out" || fail "gray: no quality line: $(cat "$home/out")"
expect_line "$home/out" "library: Flat, 18 tiles"
for picture in histograms grey-scale reconstruction reconstruction-cells; do
  [[ -s "$home/gray/$picture.png" ]] || fail "gray --out-dir wrote no $picture.png"
done
expect_status 2 "gray without a library" "$cli" gray --home "$home"

# Library maintenance: analysing a folder, copies, merging, choosing, deleting.
# An empty picture ends the analysis, as in the window: no sizes, status 1.
expect_status 1 "library analyze with an empty picture" "$cli" library analyze --home "$home" --folder "$home/pictures"
expect_line "$home/out" "pictures: 19"
grep -q "smallest:" "$home/out" && fail "analyze: sizes after an empty picture: $(cat "$home/out")"
grep -q "picture $home/pictures/tiny.bmp is empty" "$home/err" || fail "analyze: the empty picture is not named: $(cat "$home/err")"
mkdir -p "$home/usable" && cp "$home"/pictures/tile-*.bmp "$home/usable/"
expect_status 0 "library analyze" "$cli" library analyze --home "$home" --folder "$home/usable"
expect_line "$home/out" "smallest: 40 x 32"
expect_status 2 "library create under another letter case" "$cli" library create --home "$home" --folder "$home/pictures" --name FLAT
grep -q "exists already" "$home/err" || fail "FLAT: $(cat "$home/err")"
expect_status 0 "library create with copies" "$cli" library create --home "$home" --folder "$home/pictures" \
  --name Small --resize 48 --ratio -20 --copies-to "$home/copies"
expect_line "$home/out" "Copies: 19 written, 0 kept as they were, 0 not made"
# tiny.bmp becomes a copy of 59 x 39 pixels, large enough to be a tile
grep -q "Created library Small: 19 tiles" "$home/out" || fail "copies: $(cat "$home/out")"
[[ -e "$home/copies/tile-1-1-1.jpg" ]] || fail "no copy tile-1-1-1.jpg"
cp "$home/copies/tile-1-1-1.jpg" "$home/copy.before"
expect_status 0 "library create with copies again" "$cli" library create --home "$home" --folder "$home/pictures" \
  --name small --replace --resize 96 --copies-to "$home/copies"
expect_line "$home/out" "Copies: 0 written, 19 kept as they were, 0 not made"
cmp -s "$home/copy.before" "$home/copies/tile-1-1-1.jpg" || fail "an existing copy was overwritten"
[[ ! -e "$home/data/Libraries/small.lst" ]] || fail "replacing under another case made a second library"
expect_status 0 "library merge" "$cli" library merge Flat Small --name Both --home "$home"
expect_line "$home/out" "Merged library Both: 37 tiles"
[[ $(wc -l <"$home/data/Libraries/Both.dat") == $((10 * 37 + 256)) ]] || fail "merged data file has the wrong length"
expect_status 2 "library merge over an existing one" "$cli" library merge Flat Flat --name both --home "$home"
expect_status 0 "library use" "$cli" library use Both --home "$home"
grep -q "^Library=Both.lst" "$home/config/registry.ini" || fail "library use did not store the library"
expect_status 0 "library delete" "$cli" library delete Both --home "$home"
[[ ! -e "$home/data/Libraries/Both.lst" && ! -e "$home/data/Libraries/Both.dat" ]] || fail "library delete left files"
expect_status 2 "library delete of a missing library" "$cli" library delete Both --home "$home"
for name in ".hidden" "a\\b" "tab$(printf '\t')x" ""; do
  expect_status 2 "library create --name '$name'" "$cli" library create --home "$home" --folder "$home/pictures" --name "$name"
  grep -q "library name must not" "$home/err" || fail "unsafe name '$name': $(cat "$home/err")"
done

expect_status 0 "match" "$cli" match --home "$home" --library Flat --seed 5 --csv "$home/match.csv"
expect_line "$home/out" "grid: 24 x 27 = 648 cells"
[[ $(wc -l <"$home/match.csv") == 648 ]] || fail "match.csv does not hold one line per cell"
grep -q $'^1,1,1,[0-9]*,[0-9]*,[0-9]*,tile-.*\.bmp\r$' "$home/match.csv" || fail "match.csv line: $(head -1 "$home/match.csv")"
expect_status 2 "match with an unknown library" "$cli" match --home "$home" --library Nothing

# Substitutions after the run: the cell changes, the run itself does not; cells outside the grid and
# ranks beyond the substitutes are refused with nothing written.
flat=(--library Flat --seed 5 --set AmountBar=12 --set DistBar=6 --quiet)
expect_status 0 "mosaic to substitute in" "$cli" mosaic --home "$home" "${flat[@]}" --out "$home/plain.bmp"
expect_status 0 "substitute" "$cli" mosaic --home "$home" "${flat[@]}" --substitute 2,3,4 --out "$home/sub1.bmp"
! cmp -s "$home/plain.bmp" "$home/sub1.bmp" || fail "--substitute changed nothing"
expect_status 0 "substitute all" "$cli" mosaic --home "$home" "${flat[@]}" --substitute 2,3,4,all --out "$home/sub2.bmp"
expect_status 0 "substitute back" "$cli" mosaic --home "$home" "${flat[@]}" --substitute 2,3,4 --substitute 2,3,1 \
  --out "$home/sub3.bmp"
expect_status 2 "substitute outside the grid" "$cli" mosaic --home "$home" "${flat[@]}" --substitute 99,1,1 \
  --out "$home/none.bmp"
grep -q "the mosaic has no cell at column 99, row 1" "$home/err" || fail "outside the grid: $(cat "$home/err")"
expect_status 2 "substitute beyond the ranks" "$cli" mosaic --home "$home" "${flat[@]}" --substitute 1,1,13 \
  --out "$home/none.bmp"
expect_status 2 "substitute without a rank" "$cli" mosaic --home "$home" "${flat[@]}" --substitute 1,1 --out "$home/none.bmp"
[[ ! -e "$home/none.bmp" ]] || fail "a refused substitution wrote a picture"

# The reports of a run: all four files in --report-dir, the mosaic data listing all 18 tiles; the
# stone data's CSV lists only the tiles used. Nothing of them after a run without the switches.
mkdir -p "$home/reports"
expect_status 0 "mosaic with reports" "$cli" mosaic --home "$home" "${flat[@]}" --mosaic-data --stone-data \
  --report-dir "$home/reports" --out "$home/reports/m.bmp"
for f in MosaicDetails.csv TileDetails.csv TileDetails.jpg Mosaic_Layout.jpg; do
  [[ -s "$home/reports/$f" ]] || fail "report $f was not written"
done
[[ $(grep -c ' x,' "$home/reports/MosaicDetails.csv") == 18 ]] || fail "mosaic data: $(cat "$home/reports/MosaicDetails.csv")"
grep -q '^Number of tiles: ' "$home/reports/TileDetails.csv" || fail "stone data: $(cat "$home/reports/TileDetails.csv")"
grep -q ',0 x,' "$home/reports/TileDetails.csv" && fail "stone data lists unused tiles"
# The reports' folder goes with the switches: alone it is refused, before anything is written.
mkdir -p "$home/noreports"
expect_status 2 "mosaic with a reports' folder but no reports" "$cli" mosaic --home "$home" "${flat[@]}" \
  --report-dir "$home/noreports" --out "$home/plain2.bmp"
grep -qF -- "--report-dir is the folder of the reports: it goes with --mosaic-data or --stone-data" "$home/err" ||
  fail "report folder alone: $(cat "$home/err")"
[[ -z $(ls -A "$home/noreports") && ! -e "$home/plain2.bmp" ]] || fail "a refused run wrote files"

# Macro mosaics: every part of a small mosaic rendered by its own process, two at a time with GNU
# parallel, is byte for byte the part of one sequential run (BMP parts: JPEG parts carry the time
# they were written). Part options out of range are refused with nothing written.
macro=(--library Flat --seed 5 --set AmountBar=12 --set ColBox=1 --quiet --parts 3,2 --tile-size 48 --dpi 150 --bmp)
mkdir -p "$home/macro-seq" "$home/macro-par"
expect_status 0 "macro" "$cli" macro --home "$home" "${macro[@]}" --out "$home/macro-seq/Big"
[[ $(find "$home/macro-seq" -name 'Big_*.bmp' | wc -l) == 6 ]] || fail "macro did not write 6 parts: $(ls "$home/macro-seq")"
[[ -e "$home/macro-seq/Big_ 1_ 1.bmp" && -e "$home/macro-seq/Big_ 3_ 2.bmp" ]] || fail "macro part names: $(ls "$home/macro-seq")"
if command -v parallel >/dev/null; then
  parallel -j2 --halt now,fail=1 "$cli" macro --home "$home" "${macro[@]}" --only-part {1},{2} \
    --out "$home/macro-par/Big" ::: 1 2 3 ::: 1 2 >"$home/out" 2>"$home/err" || fail "parallel parts: $(head -c 300 "$home/err")"
  for part in "$home"/macro-seq/Big_*; do
    cmp -s "$part" "$home/macro-par/$(basename "$part")" || fail "part $(basename "$part") differs from the sequential run"
  done
  [[ $(find "$home/macro-par" -type f | wc -l) == 6 ]] || fail "parallel parts: $(ls "$home/macro-par")"
else
  fail "GNU parallel is not installed (scripts/install-deps.sh installs it)"
fi
expect_status 0 "macro as JPEG" "$cli" macro --home "$home" "${macro[@]/--bmp/--quiet}" --only-part 2,1 --out "$home/macro-seq/Jpeg"
head -c 3 "$home/macro-seq/Jpeg_ 2_ 1.jpg" | cmp -s - <(printf '\377\330\377') || fail "the JPEG part is no JPEG file"
grep -qa "Tessarik Pro 9" "$home/macro-seq/Jpeg_ 2_ 1.jpg" || fail "the JPEG part has no EXIF software"
expect_status 2 "macro part outside" "$cli" macro --home "$home" "${macro[@]}" --only-part 4,1 --out "$home/macro-seq/None"
expect_status 2 "macro parts out of range" "$cli" macro --home "$home" --library Flat --parts 0,2 --tile-size 48 --out "$home/macro-seq/None"
expect_status 2 "macro tile size out of range" "$cli" macro --home "$home" --library Flat --parts 2,2 --tile-size 20 --out "$home/macro-seq/None"
expect_status 2 "macro without --parts" "$cli" macro --home "$home" --library Flat --tile-size 48 --out "$home/macro-seq/None"
[[ -z $(find "$home/macro-seq" -name 'None*') ]] || fail "a refused macro run wrote parts"

# Projects, start lists and languages.
expect_status 0 "project save" "$cli" project save "$home/big.tpr" --home "$home" --set CellsizeBar=48
grep -qx "Var1=48" "$home/big.tpr" || fail "project file: $(head -3 "$home/big.tpr")"
[[ $(grep -c '^Var' "$home/big.tpr") == 75 ]] || fail "the project file does not hold 75 values"
expect_status 0 "settings of a project" "$cli" settings --home "$home" --project "$home/big.tpr"
expect_line "$home/out" "cellW: 48"
expect_status 2 "missing project" "$cli" settings --home "$home" --project "$home/none.tpr"
expect_status 0 "lists" "$cli" lists --home "$home"
expect_line "$home/out" "Libraries:"
grep -q "^   1\.  Flat\|^   [0-9]\.  Flat" "$home/out" || fail "lists: no Flat library: $(cat "$home/out")"
expect_status 0 "settings in German" "$cli" settings --home "$home" --language Deutsch
grep -q "^QLbl: Qualität: 8$" "$home/out" || fail "German labels: $(grep QLbl "$home/out")"
expect_status 0 "settings in English again" "$cli" settings --home "$home"
expect_line "$home/out" "QLbl: Quality: 8"
expect_status 2 "unknown language" "$cli" settings --home "$home" --language Klingon

# Lost or damaged files.
# A library name stays in the Libraries folder, whichever command gives it: "../../x" would be
# $home/x.lst, which nothing may read, compute or rewrite.
printf '%s\r\n' "$home/pictures/tile-1-1-1.bmp" "$home/pictures/none.bmp" >"$home/x.lst"
cp "$home/x.lst" "$home/x.before"
for command in "mosaic --library ../../x --out $home/x.jpg" "match --library ../../x" "library info ../../x" \
               "library create --folder $home/pictures --name ../../x"; do
  # shellcheck disable=SC2086  # the command's words
  expect_status 2 "$command" "$cli" $command --home "$home"
  grep -q "library name must not" "$home/err" || fail "$command: $(cat "$home/err")"
done
cmp -s "$home/x.before" "$home/x.lst" || fail "a library name outside the Libraries folder rewrote x.lst"
[[ ! -e "$home/x.dat" && ! -e "$home/x.jpg" ]] || fail "a library name outside the Libraries folder wrote files"

# A library whose pictures are on a disk that is not there: refused, its list kept, each picture
# named; with one picture back, most are still missing and the command line answers No.
mkdir -p "$home/disk"
for i in 1 2 3 4; do make_bmp "$home/disk/p$i.bmp" 32 32 $((i * 50)) 60 70; done
printf '%s\r\n' "$home/disk/p1.bmp" "$home/disk/p2.bmp" "$home/disk/p3.bmp" "$home/disk/p4.bmp" \
  >"$home/data/Libraries/Trip.lst"
cp "$home/data/Libraries/Trip.lst" "$home/trip.before"
mv "$home/disk" "$home/unplugged"
expect_status 1 "library with no picture found" "$cli" mosaic --home "$home" --library Trip --out "$home/trip.jpg"
for i in 1 2 3 4; do expect_line "$home/err" "tessarik-cli: Left out of library Trip: \"$home/disk/p$i.bmp\" (not found)"; done
grep -q "None of the 4 pictures of the library can be used" "$home/err" || fail "no usable picture: $(cat "$home/err")"
mkdir "$home/disk" && mv "$home/unplugged/p1.bmp" "$home/disk/"
expect_status 1 "library with most pictures missing" "$cli" match --home "$home" --library Trip
grep -q "3 of the 4 pictures of library Trip were not found" "$home/err" || fail "no question: $(cat "$home/err")"
expect_line "$home/err" "tessarik-cli: answered No"
cmp -s "$home/trip.before" "$home/data/Libraries/Trip.lst" || fail "loading Trip rewrote its list"
[[ ! -e "$home/data/Libraries/Trip.dat" && ! -e "$home/trip.jpg" ]] || fail "loading Trip wrote files"

# Another program holds the library's lock: library create waits, Ctrl+C ends the wait with nothing
# written, and once the lock is free it goes on.
flock "$home/data/Libraries/.Race.lock" \
  timeout -s INT 1 "$cli" library create --home "$home" --folder "$home/pictures" --name Race >"$home/out" 2>"$home/err"
status=$?
[[ $status != 0 ]] || fail "library create went on while the library was locked"
grep -q "another program was working on the library; nothing was written" "$home/err" || fail "lock: $(cat "$home/err")"
[[ ! -e "$home/data/Libraries/Race.lst" ]] || fail "library create wrote a locked library's list"
expect_status 0 "library create once the lock is free" "$cli" library create --home "$home" --folder "$home/pictures" --name Race

# project save refuses a file that is not a project file and leaves it as it was.
expect_status 0 "artwork" "$cli" artwork Emergency --out "$home/photo.jpg"
printf 'line one\r\nline two\r\n' >"$home/notes.txt"
for file in photo.jpg notes.txt; do
  cp "$home/$file" "$home/before"
  expect_status 1 "project save over $file" "$cli" project save "$home/$file" --home "$home"
  grep -q "not a project file" "$home/err" || fail "project save over $file: $(cat "$home/err")"
  cmp -s "$home/before" "$home/$file" || fail "project save changed $file"
done

# The emergency picture is written into the program's private folder, not a shared TMPDIR where
# another user may have planted a link under its name.
fresh="$home/fresh"
expect_status 0 "install another home" "$cli" install --home "$fresh"
sed -i '/^File_/d' "$fresh/config/registry.ini"
mkdir -p "$home/shared" && echo "someone's file" >"$home/victim.txt"
ln -s "$home/victim.txt" "$home/shared/TessarikPro_Emergency_Picture.jpg"
expect_status 0 "lists with the emergency picture" env TMPDIR="$home/shared" "$cli" lists --home "$fresh"
[[ "$(cat "$home/victim.txt")" == "someone's file" ]] || fail "the emergency picture was written through a link"
[[ $(stat -c %a "$fresh/data/Temp") == 700 ]] || fail "the private folder is open to others"
[[ $(od -An -tx1 -N3 "$fresh/data/Temp/TessarikPro_Emergency_Picture.jpg" | tr -d ' ') == "ffd8ff" ]] ||
  fail "no emergency picture in the private folder"

# Ctrl+C stops the run as the stop button does: status 130, the existing output untouched, no
# temporary file left beside it. The signal is repeated until the program ends, so it lands
# whether the run has begun or not (a background job ignores it until the program takes it).
mkdir -p "$home/stop"
echo "older picture" >"$home/stop/result.jpg"
"$cli" mosaic --home "$home" --seed 1 --set AmountBar=50 --out "$home/stop/result.jpg" >"$home/out" 2>"$home/err" &
pid=$!
# Not before the program runs: the shell's own copy before it would take the signal instead.
while [[ $(readlink "/proc/$pid/exe" 2>/dev/null) != *tessarik-cli* ]] && kill -0 "$pid" 2>/dev/null; do sleep 0.01; done
while kill -INT "$pid" 2>/dev/null; do sleep 0.05; done
wait "$pid"
status=$?
[[ $status == 130 ]] || fail "Ctrl+C: exit status $status, expected 130 ($(head -c 300 "$home/err"))"
[[ "$(cat "$home/stop/result.jpg")" == "older picture" ]] || fail "Ctrl+C changed the existing output"
[[ $(ls -A "$home/stop") == "result.jpg" ]] || fail "Ctrl+C left files behind: $(ls -A "$home/stop")"

# The named options: each sets its control (and the check box it goes with), settings --json shows
# it, and every option the help lists is in this table. "-" stands for no value (a switch).
named_table='--cells 30 AmountBar 30
--cell-size 48 CellsizeBar 48
--aspect 1.2 ShapeBar 120
--paper a3 PaperBox 1
--method variety MethodBox 1
--variety 7 DistBar 7
--quality 5 QBar 5
--colorize 25 ColzBar 5
--colorize 25 ColBox 1
--blend 40 BlendBar 8
--blend 40 BlendBox 1
--mask heart MskCombo 1
--mask heart MaskBox 1
--shadows - ShadBox 1
--texture t_Canvas TxtCombo 1
--texture t_Canvas TxtBox 1
--texture-opacity 40 TransBar3 60
--grid - GridBox 1
--pattern spiral Radio3 1'
# settings shows what a run uses, and a run lowers the variety to half the library: the 18 tiles
# of Flat keep 7.
while read -r option value control expected; do
  args=("$option"); [[ $value == - ]] || args+=("$value")
  expect_status 0 "settings $option $value" "$cli" settings --home "$home" --library Flat --json "${args[@]}"
  grep -q "\"$control\": $expected\(,\|$\)" "$home/out" ||
    fail "$option $value: $control is $(grep -o "\"$control\": [-0-9]*" "$home/out"), expected $expected"
done <<<"$named_table"
expect_status 0 "help" "$cli" --help
for flag in $(sed -n '/^Settings by name/,/^Exit status/p' "$home/out" | grep -o '^  --[a-z-]*'); do
  grep -q -- "^$flag " <<<"$named_table" || fail "the named option $flag is not tested"
done
# Out of range or badly written: a message in the option's own terms, status 2.
while IFS='|' read -r args message; do
  # shellcheck disable=SC2086
  expect_status 2 "settings $args" "$cli" settings --home "$home" $args
  grep -qxF "tessarik-cli: $message" "$home/err" || fail "$args: $(cat "$home/err"), expected: $message"
done <<'CASES'
--cells 80|--cells 80: at most 50 for paper A4; choose --paper A3 or larger
--paper A2 --cells 500|--cells 500: at most 190 for paper A2; no paper class allows more than 400
--cells 2|--cells 2: at least 4
--aspect 1.7|--aspect 1.7: at most 1.6
--colorize 33|--colorize 33: in steps of 5 (0, 5, 10 ... 100)
--method best|--method best: one of random, variety, all, full-random, psychedelic, bw
--cells many|--cells many: a whole number is needed
--mask Star|--mask Star: there is no such entry; the list holds a_Circle, a_Heart, a_Hexagon, a_Rounded square, o32_Bevel, o32_Frame
CASES

# Scripts read JSON; --quiet leaves only errors.
expect_status 0 "lists --json" "$cli" lists --home "$home" --json
grep -q '"languages": \["Deutsch", "English"\]' "$home/out" || fail "lists --json: $(cat "$home/out")"
expect_status 0 "quiet demo" "$cli" demo --home "$home" --quiet --out "$home/quiet.jpg"
[[ -s $home/quiet.jpg && ! -s $home/out ]] || fail "demo --quiet printed $(head -c 200 "$home/out") or wrote nothing"

# Sources that once crashed, hung or made a mosaic of no cell: refused as bad input, with the file
# named and what is wrong with it. The pipe is given a time limit, so that a hang fails the test.
make_bmp "$home/tall.bmp" 4 30000 9 9 9  # 7500 times as high as wide
make_bmp "$home/flat.bmp" 30000 1 9 9 9  # no row of cells
mkfifo "$home/pipe.jpg"
printf 'BMW is a maker of cars and motorcycles.\n' >"$home/bmw.jpg"
for case in "tall.bmp|The picture is 4 x 30000 pixels: a source picture may be at most 10 times" \
            "flat.bmp|The picture is 30000 x 1 pixels: a source picture may be at most 10 times" \
            "pipe.jpg|The path is a named pipe or a device, not a file" \
            "bmw.jpg|The file is not a picture in a known format"; do
  file=${case%%|*} message=${case#*|}
  expect_status 2 "source $file" timeout -s KILL 30 "$cli" mosaic --home "$home" --source "$home/$file" --out "$home/refused.jpg"
  grep -qF -- "$message" "$home/err" && grep -qF -- "$home/$file" "$home/err" ||
    fail "source $file: $(head -c 300 "$home/err")"
done
[[ ! -e "$home/refused.jpg" ]] || fail "a refused source wrote a picture"

# A recent picture that cannot be opened is named and skipped: the program starts with the built-in
# picture (a too tall one in the list once ended every start).
store="$home/config/registry.ini"
cp "$store" "$home/store.saved"
sed -i "s#^File_1=.*#File_1=$home/tall.bmp#" "$store"
expect_status 0 "a recent picture that cannot be opened" "$cli" lists --home "$home"
grep -qF "error: The picture is 4 x 30000 pixels" "$home/err" || fail "recent picture message: $(cat "$home/err")"
cp "$home/store.saved" "$store"

# A run that makes no mosaic fails and writes nothing; so does a picture that cannot be written.
: >"$home/data/Libraries/Empty.lst"
expect_status 1 "a library without tiles" "$cli" mosaic --home "$home" --library Empty --out "$home/none.jpg"
[[ ! -e "$home/none.jpg" ]] || fail "a run that made no mosaic wrote a picture"
rm -f "$home/data/Libraries/Empty."*
mkdir "$home/taken.jpg" "$home/taken.tpr"
expect_status 1 "a picture that cannot be written" "$cli" mosaic --home "$home" --out "$home/taken.jpg"
grep -qF "could not be saved" "$home/err" || fail "write failure: $(cat "$home/err")"
expect_status 1 "a project that cannot be written" "$cli" project save "$home/taken.tpr" --home "$home"
expect_status 0 "help" "$cli" --help
grep -q "^  1    the command failed" "$home/out" && grep -q "^  130  Ctrl+C" "$home/out" || fail "help lists no exit codes"

# A full (or read-only) config folder: the command runs and warns once that nothing is saved. The
# size limit stands for a full disk, which root cannot write past either; the output goes
# through a pipe, which the limit does not touch.
before=$(starts)
(trap '' XFSZ; ulimit -f 0; exec "$cli" settings --home "$home" 2>&1 >/dev/null) | cat >"$home/full.err"
status=${PIPESTATUS[0]}
[[ $status == 0 ]] || fail "full config folder: exit status $status ($(cat "$home/full.err"))"
[[ $(grep -c "warning: Tessarik Pro cannot save its settings" "$home/full.err") == 1 ]] ||
  fail "full config folder: no single warning: $(cat "$home/full.err")"
[[ $(starts) == "$before" ]] || fail "the start count changed in a full config folder"

# Messages that name the file and say what is wrong with it.
sed -i 's/^Language=.*/Language=Klingon/' "$store"
mv "$home/data/Projects/Default.tpr" "$home/Default.saved"
expect_status 0 "a missing language file" "$cli" lists --home "$home"
grep -q "error: The language file does not exist: .*/Klingon.lan$" "$home/err" || fail "language message: $(cat "$home/err")"
grep -q "error: $" "$home/err" && fail "a blank message: $(cat "$home/err")"
grep -q "default project was not found" "$home/err" || fail "the default project's message is not in English: $(cat "$home/err")"
mv "$home/Default.saved" "$home/data/Projects/Default.tpr"
cp "$home/store.saved" "$store"
printf '\001\002 not settings\n\177' >"$store"
expect_status 1 "a damaged store" "$cli" settings --home "$home"
grep -qF "holds no settings of Tessarik Pro" "$home/err" && grep -qF "$store" "$home/err" ||
  fail "damaged store message: $(cat "$home/err")"
cp "$home/store.saved" "$store"
mkdir "$home/folder.tpr"
printf '\211PNG\r\n garbage\000\001' >"$home/garbage.tpr"
expect_status 2 "a folder as the project" "$cli" settings --home "$home" --project "$home/folder.tpr"
grep -qF "the project file is a folder, not a file: $home/folder.tpr" "$home/err" || fail "project folder: $(cat "$home/err")"
expect_status 2 "garbage as the project" "$cli" settings --home "$home" --project "$home/garbage.tpr"
grep -qF "not a project file" "$home/err" || fail "garbage project: $(cat "$home/err")"
mkdir -p "$home/program"
cp -r "$(dirname "$0")/../../assets/." "$home/program/"
printf '\377\376 binary\000 garbage\n' >"$home/program/Languages/Zz.lan"
expect_status 2 "garbage as the language" env TESSARIK_PROGRAM_DIR="$home/program" "$cli" settings --home "$home" --language Zz
grep -qF "The language file holds no texts" "$home/err" && grep -qF "Zz.lan" "$home/err" || fail "garbage language: $(cat "$home/err")"

# Every command works, or refuses with a message, for every pattern: nothing crashes. The match
# table of circles, spirals and hexagons lists the drawn cells with the tile each was drawn with.
rm -rf "$home/patterns" && mkdir -p "$home/patterns"
for pattern in rect circle spiral hexagon adaptive; do
  if [[ $pattern == adaptive ]]; then chosen=(--set SmartRB=1 --set NestBar=2); else chosen=(--pattern "$pattern"); fi
  small=(--home "$home" --seed 3 --cells 12 "${chosen[@]}")
  expect_status 0 "match --csv, $pattern" "$cli" match "${small[@]}" --library Flat --csv "$home/patterns/$pattern.csv"
  [[ -s "$home/patterns/$pattern.csv" ]] || fail "match --csv, $pattern: no table"
  if [[ $pattern == circle || $pattern == spiral || $pattern == hexagon ]]; then
    line=$'^[0-9]+,-?[0-9]+,-?[0-9]+,,[0-9]+,,tile-[0-9-]+\\.bmp\r$'
    grep -qvE "$line" "$home/patterns/$pattern.csv" &&
      fail "match --csv, $pattern: $(grep -vE "$line" "$home/patterns/$pattern.csv" | head -2)"
  fi
  expect_status 0 "mosaic, $pattern" "$cli" mosaic "${small[@]}" --library Flat --quiet --out "$home/patterns/$pattern.jpg"
  expect_status 0 "preview, $pattern" "$cli" preview "${small[@]}" --quiet --out "$home/patterns/$pattern.png"
  expect_status 0 "gray, $pattern" "$cli" gray "${small[@]}" --library Flat
  expect_status 0 "print, $pattern" "$cli" print "${small[@]}" --library Flat --quiet --pdf "$home/patterns/$pattern.pdf"
  if [[ $pattern == rect ]]; then
    expect_status 0 "macro, $pattern" "$cli" macro "${small[@]}" --library Flat --quiet --parts 1,1 --tile-size 48 \
      --out "$home/patterns/$pattern"
    continue
  fi
  # What the pattern's run cannot give is refused before the run: nothing printed, nothing written.
  for command in "macro --parts 1,1 --tile-size 48 --out $home/patterns/x" \
                 "mosaic --mosaic-data --report-dir $home/patterns/r --out $home/patterns/x.jpg" \
                 "mosaic --stone-data --out $home/patterns/x.jpg"; do
    # shellcheck disable=SC2086  # the command's words
    expect_status 2 "$command, $pattern" "$cli" $command "${small[@]}" --library Flat
    grep -qF "pattern" "$home/err" && grep -qF "$pattern" "$home/err" || fail "$command, $pattern: $(cat "$home/err")"
    [[ ! -s "$home/out" ]] || fail "$command, $pattern ran: $(head -c 200 "$home/out")"
  done
  if [[ $pattern == adaptive ]]; then continue; fi
  expect_status 2 "substitute, $pattern" "$cli" mosaic "${small[@]}" --library Flat --substitute 1,1,2 --out "$home/patterns/x.jpg"
  grep -qF -- "--substitute needs a rectangular or adaptive grid: the $pattern pattern" "$home/err" ||
    fail "substitute, $pattern: $(cat "$home/err")"
  [[ ! -s "$home/out" ]] || fail "substitute, $pattern ran: $(head -c 200 "$home/out")"
done
[[ -z $(find "$home/patterns" -name 'x*') && ! -e "$home/patterns/r" ]] || fail "a refused command wrote files: $(ls "$home/patterns")"

# An empty or unusable folder is refused by every command, with a message and status 2; nothing is
# written, not in the working folder either.
printf 'x' >"$home/plain-file"
mkdir -p "$home/cwd"
cli_path=$(cd "$(dirname "$cli")" && pwd)/$(basename "$cli")
cd "$home/cwd" || exit 1
for command in install settings lists demo "mosaic --out x.jpg" "library list" "project save x.tpr" \
               "preview --out x.png" "match --library Flat" "gray --library Flat"; do
  for folder in "" "$home/plain-file"; do
    # shellcheck disable=SC2086  # the command's words
    expect_status 2 "$command --home '$folder'" "$cli_path" $command --home "$folder"
    grep -qE "The home folder \(--home\) (must not be empty|is not a folder)" "$home/err" ||
      fail "$command --home '$folder': $(cat "$home/err")"
  done
done
cd - >/dev/null || exit 1
[[ -z $(ls -A "$home/cwd") ]] || fail "an empty home wrote into the working folder: $(ls -A "$home/cwd")"
for folder in "" "$home/plain-file" "$home/plain-file/below"; do
  expect_status 2 "--report-dir '$folder'" "$cli" mosaic --home "$home" "${flat[@]}" --mosaic-data \
    --report-dir "$folder" --out "$home/reported.jpg"
  grep -qE "tessarik-cli: (--report-dir needs a file, folder or name|The reports' folder \(--report-dir\))" "$home/err" ||
    fail "--report-dir '$folder': $(cat "$home/err")"
done
# A report that cannot be written: the mosaic is not written either (status 1).
mkdir -p "$home/blocked/MosaicDetails.csv"
expect_status 1 "a report that cannot be written" "$cli" mosaic --home "$home" "${flat[@]}" --mosaic-data \
  --report-dir "$home/blocked" --out "$home/reported.jpg"
grep -qF "the mosaic was not written" "$home/err" || fail "report not written: $(cat "$home/err")"
[[ ! -e "$home/reported.jpg" ]] || fail "a mosaic whose report failed was written"
expect_status 0 "help" "$cli" --help
grep -qF "The reports' folder is checked (and made)" "$home/out" || fail "the help does not say when the reports' folder is checked"

# Empty files and names are refused everywhere, before anything is written.
for command in "macro --library Flat --parts 1,1 --tile-size 48 --out" "mosaic --out" "match --library Flat --csv" \
               "gray --library Flat --out-dir" "print --pdf" "preview --out" "mosaic --out $home/e.jpg --source" \
               "library create --name E --folder" "settings --project" "settings --language"; do
  cd "$home/cwd" || exit 1
  # shellcheck disable=SC2086  # the command's words
  expect_status 2 "$command ''" "$cli_path" $command "" --home "$home"
  cd - >/dev/null || exit 1
  grep -qF "needs a file, folder or name, not an empty value" "$home/err" || fail "$command '': $(cat "$home/err")"
done
[[ -z $(ls -A "$home/cwd") && ! -e "$home/e.jpg" ]] || fail "an empty value wrote files: $(ls -A "$home/cwd")"

# Numbers are read exactly or refused: huge, negative, not a number, empty, blanks and trailing
# junk, for every named option and every number option of the command line; 42949673.96 once
# wrapped round to 1.0.
# Each command line is complete but for the number (V): only the number can make it fail.
while read -r line; do
  for value in 99999999999999999999 42949673.96 -99 nan inf "" " 5" "5 " 5x 0x10 1e3 +5; do
    # --set moves a slider into its range, as the window's slider does: only its form is checked.
    [[ $line == *--set* && $value == -99 ]] && continue
    read -r -a words <<<"$line"
    args=()
    for word in "${words[@]}"; do
      case $word in
        V) args+=("$value") ;;
        *=V) args+=("${word%V}$value") ;;
        *) args+=("$word") ;;
      esac
    done
    expect_status 2 "$line with '$value'" "$cli" "${args[@]}" --home "$home"
    [[ -s "$home/err" ]] || fail "$line with '$value': no message"
  done
done <<OPTIONS
settings --cells V
settings --cell-size V
settings --aspect V
settings --variety V
settings --quality V
settings --colorize V
settings --blend V
settings --texture-opacity V
settings --set AmountBar=V
mosaic --seed V --out $home/number.jpg
mosaic --substitute V --out $home/number.jpg
mosaic --center V --out $home/number.jpg
library create --folder $home/pictures --name Number --resize V --copies-to $home/number
library create --folder $home/pictures --name Number --resize 48 --ratio V --copies-to $home/number
print --pages V --pdf $home/number.pdf
print --scale V --pdf $home/number.pdf
macro --library Flat --parts 1,1 --tile-size V --out $home/number
macro --library Flat --parts 1,1 --tile-size 48 --dpi V --out $home/number
macro --library Flat --parts V --tile-size 48 --out $home/number
macro --library Flat --parts 1,1 --only-part V --tile-size 48 --out $home/number
OPTIONS
[[ -z $(find "$home" -maxdepth 1 -name 'number*') && ! -e "$home/data/Libraries/Number.lst" ]] ||
  fail "a refused number wrote files"
expect_status 2 "--aspect 42949673.96" "$cli" settings --home "$home" --aspect 42949673.96
expect_line "$home/err" "tessarik-cli: --aspect 42949673.96: at most 1.6"
for centre in ",0.5" "0.5," "," "0.5,0.5,0.5" "nan,0.5" "0.5,inf" " 0.5,0.5" "0.5, 0.5" "1e-1,0.5" "0x0.8,0.5"; do
  expect_status 2 "--center '$centre'" "$cli" mosaic --home "$home" --center "$centre" --out "$home/centre.jpg"
  grep -qF -- "--center takes two fractions 0..1 as FX,FY, not \"$centre\"" "$home/err" || fail "--center '$centre': $(cat "$home/err")"
done
[[ ! -e "$home/centre.jpg" ]] || fail "a refused centre wrote a picture"

# Options a command does not use are refused with its usage, not ignored.
while read -r line; do
  read -r -a words <<<"$line"
  option=${words[-2]} value=${words[-1]}
  command=("${words[@]:0:${#words[@]}-2}")
  args=("$option"); [[ $value == - ]] || args+=("$value")
  name=${command[0]}; [[ $name == library ]] && name+=" ${command[1]}"
  expect_status 2 "${command[*]} $option" "$cli" "${command[@]}" --home "$home" "${args[@]}"
  grep -qF "tessarik-cli: $name does not take $option" "$home/err" && grep -qx "Usage:" "$home/err" ||
    fail "${command[*]} $option: $(cat "$home/err")"
done <<OPTIONS
macro --library Flat --parts 1,1 --tile-size 48 --out $home/unused --substitute 1,1,2
gray --library Flat --substitute 1,1,2
match --library Flat --substitute 1,1,2
preview --out $home/unused.png --substitute 1,1,2
mosaic --out $home/unused.jpg --pdf $home/unused.pdf
mosaic --out $home/unused.jpg --parts 2,2
mosaic --out $home/unused.jpg --csv $home/unused.csv
mosaic --out $home/unused.jpg --out-dir $home/unused
library list --source $home/flat.bmp
project save $home/unused.tpr --center 0.5,0.5
project save $home/unused.tpr --center -
library info Flat --cells 20
artwork Emergency --out $home/unused.jpg --home $home
OPTIONS
[[ -z $(find "$home" -maxdepth 1 -name 'unused*') ]] || fail "a refused option wrote files"
grep -qF "  tessarik-cli artwork NAME --out FILE.jpg|FILE.bmp" "$home/err" || fail "artwork usage: $(cat "$home/err")"

# Libraries: one comparison of names for every command, a library is not merged with itself, a
# long name is refused for its length, and a list file that cannot be written is a failed write.
expect_status 0 "library info in another letter case" "$cli" library info fLAT --home "$home"
expect_line "$home/out" "name: Flat"
expect_line "$home/out" "tiles: 18"
expect_status 2 "library merge with itself" "$cli" library merge Flat fLAT --name Twice --home "$home"
grep -qF "library merge needs two different libraries" "$home/err" || fail "merge with itself: $(cat "$home/err")"
[[ ! -e "$home/data/Libraries/Twice.lst" ]] || fail "merging a library with itself wrote a library"
long=$(printf 'n%.0s' {1..250})
expect_status 2 "a 250-character library name" "$cli" library create --home "$home" --folder "$home/pictures" --name "$long"
grep -qF "A library name is too long: 250 bytes, at most 200" "$home/err" || fail "long name: $(cat "$home/err")"
(trap '' XFSZ; ulimit -f 0; exec "$cli" library create --home "$home" --folder "$home/pictures" --name Unwritten 2>&1 >/dev/null) |
  cat >"$home/full.err"
status=${PIPESTATUS[0]}
[[ $status == 1 ]] || fail "library create of a list that cannot be written: exit status $status ($(cat "$home/full.err"))"
grep -qF "File too large" "$home/full.err" || fail "library create on a full disk: $(cat "$home/full.err")"

# Prepared tiles kept on disk: under a trial home in home/cache/tiles. A run that reads them gives
# the picture of a run that decodes every tile; a damaged entry, an unusable cache folder or a
# cache turned off change nothing but the time; tile files changed since are not served stale.
# A tile file is kept only two seconds after its last change: wait for the library's files.
newest=$(stat -c '%Z' "$home"/pictures/*.bmp | sort -n | tail -1)
while (($(date +%s) - newest < 3)); do sleep 0.2; done
cached=(--library Flat --seed 3 --set AmountBar=16 --quiet)
expect_status 0 "settings name the tile cache" "$cli" settings --home "$home"
expect_line "$home/out" "tileCache: $home/cache/tiles, at most 256 MB"
TESSARIK_TILE_CACHE_MB=0 expect_status 0 "settings without a tile cache" "$cli" settings --home "$home"
expect_line "$home/out" "tileCache: off"
rm -rf "$home/cache"
expect_status 0 "mosaic with an empty tile cache" "$cli" mosaic --home "$home" "${cached[@]}" --out "$home/cold.bmp"
entries=$(find "$home/cache/tiles" -name '*.tile' 2>/dev/null | wc -l)
((entries > 0 && entries <= 18)) || fail "the tile cache holds $entries entries after a run with 18 tiles"
[[ $(stat -c '%a' "$home/cache/tiles") == 700 ]] || fail "the tile cache folder is not private"
expect_status 0 "mosaic from the tile cache" "$cli" mosaic --home "$home" "${cached[@]}" --out "$home/warm.bmp"
cmp -s "$home/cold.bmp" "$home/warm.bmp" || fail "a run from the tile cache drew another picture"
rm -rf "$home/cache"
TESSARIK_TILE_CACHE_MB=0 expect_status 0 "mosaic without a tile cache" "$cli" mosaic --home "$home" "${cached[@]}" \
  --out "$home/off.bmp"
cmp -s "$home/cold.bmp" "$home/off.bmp" || fail "a run without the tile cache drew another picture"
[[ ! -e "$home/cache" ]] || fail "TESSARIK_TILE_CACHE_MB=0 still wrote a cache"
expect_status 0 "mosaic filling the tile cache again" "$cli" mosaic --home "$home" "${cached[@]}" --out "$home/x.bmp"
size=$(find "$home/cache/tiles" -name '*.tile' -printf '%s\n' | sort -u)
find "$home/cache/tiles" -name '*.tile' -exec truncate -s 100 {} +
expect_status 0 "mosaic over damaged cache entries" "$cli" mosaic --home "$home" "${cached[@]}" --out "$home/damaged.bmp"
cmp -s "$home/cold.bmp" "$home/damaged.bmp" || fail "damaged cache entries changed the picture"
[[ $(find "$home/cache/tiles" -name '*.tile' -printf '%s\n' | sort -u) == "$size" ]] ||
  fail "damaged cache entries were not replaced: $(find "$home/cache/tiles" -name '*.tile' -printf '%s ' | head -c 200)"
rm -rf "$home/cache"
echo "not a folder" >"$home/cache"
expect_status 0 "mosaic with an unusable cache folder" "$cli" mosaic --home "$home" "${cached[@]}" --out "$home/nocache.bmp"
cmp -s "$home/cold.bmp" "$home/nocache.bmp" || fail "an unusable cache folder changed the picture"
[[ ! -s "$home/err" ]] || fail "an unusable cache folder was reported: $(cat "$home/err")"
rm -f "$home/cache"
# The tiles' pictures move one file along (all have one size); what the cache kept of them is stale.
expect_status 0 "mosaic before the tiles change" "$cli" mosaic --home "$home" "${cached[@]}" --out "$home/x.bmp"
files=("$home"/pictures/tile-*.bmp)
mv "${files[0]}" "$home/pictures/first"
for ((i = 1; i < ${#files[@]}; i++)); do mv "${files[i]}" "${files[i - 1]}"; done
mv "$home/pictures/first" "${files[-1]}"
expect_status 0 "mosaic after the tiles changed" "$cli" mosaic --home "$home" "${cached[@]}" --out "$home/moved.bmp"
TESSARIK_TILE_CACHE_MB=0 expect_status 0 "mosaic after the tiles changed, no cache" "$cli" mosaic --home "$home" \
  "${cached[@]}" --out "$home/moved-off.bmp"
! cmp -s "$home/cold.bmp" "$home/moved.bmp" || fail "the tiles changed but the picture did not"
cmp -s "$home/moved.bmp" "$home/moved-off.bmp" || fail "the tile cache served tiles of files that have changed"

if ((failures > 0)); then
  echo "$failures CLI check(s) failed"
  exit 1
fi
echo "all CLI checks passed"
