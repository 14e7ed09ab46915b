#!/usr/bin/env bash
# Pictures of the main window for the documentation: the pre-process tab with a crop selected and
# the mosaic result tab, each in a light and a dark skin, written to docs/screenshots/.
#
#   scripts/screenshots.sh [BUILD_DIR]        BUILD_DIR defaults to build
#
# The program runs under Xvfb (package xvfb) in a fresh installation in a temporary folder, with a
# default project that makes the tiles from the source picture itself, so that no tile library is
# needed. Messages are answered unattended.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
for program in tessarik tessarik-cli; do
  [[ -x $build/$program ]] || { echo "no $build/$program: build it first (scripts/build.sh)" >&2; exit 1; }
done
command -v xvfb-run >/dev/null || { echo "xvfb-run is needed (Debian package xvfb)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TESSARIK_CONFIG_DIR="$work/home/config" TESSARIK_DATA_DIR="$work/home/data"
"$build/tessarik-cli" install >/dev/null
# The pictures show the option tabs: the start wizard, which a new user sees first, is off (its own
# picture below switches it on with the menu).
sed -i 's/^Skin=\(.*\)$/Skin=\1\nWizard=0/' "$TESSARIK_CONFIG_DIR/registry.ini"
# default_project NAME=VALUE...: the settings the next start opens with (tiles cut from the picture).
default_project() {
  local sets=()
  for change in MosaCkBox=1 MosBar=24 AmountBar=40 ShapeBar=100 "$@"; do sets+=(--set "$change"); done
  "$build/tessarik-cli" project save "$TESSARIK_DATA_DIR/Projects/Default.tpr" "${sets[@]}" >/dev/null 2>&1
}
default_project ShadBox=1

out=docs/screenshots
mkdir -p "$out"
light=4  # Optima
dark=8   # 2010 Black
# shoot FILE MODE OPTIONS...: MODE is --screenshot or --screenshot-after-start.
shoot() {
  local file=$1 mode=$2; shift 2
  xvfb-run -a -s "-screen 0 1280x900x24" "$build/tessarik" "$@" "$mode" "$out/$file" 2>>"$work/messages"
  echo "$out/$file"
}
# The first start writes the built-in pictures and the default list files; the pictures are taken
# from the second start on, as a user sees the program every day.
xvfb-run -a -s "-screen 0 1280x900x24" "$build/tessarik" --screenshot "$work/first.png" 2>>"$work/messages"

shoot main-window.png --screenshot --skin $light --tab TabPreproc --crop 60,40,300,220
shoot main-window-dark.png --screenshot --skin $dark --tab TabPreproc --crop 60,40,300,220
shoot mosaic-result.png --screenshot-after-start --skin $light
shoot mosaic-result-dark.png --screenshot-after-start --skin $dark

# Masks, overlays and textures: round tiles with shadows; the frame overlay under a canvas texture
# (the masks list is sorted: a_Circle is entry 0, o32_Frame entry 5; t_Canvas is texture 1); the
# post-process tab after a run with colorizing.
shoot mosaic-mask-shadow.png --screenshot-after-start --skin $light --tab TabMasks --set MaskBox=1
shoot mosaic-overlay-texture.png --screenshot-after-start --skin $dark --tab TabMasks --set ShadBox=0 \
  --set OverBox=1 --set MskCombo=5 --set TxtBox=1 --set TxtCombo=1 --set TransBar3=75 --set SizeBar3=14
shoot post-process.png --screenshot-after-start --skin $light --tab TabPostproc --tab TabColor \
  --set MaskBox=1 --set ColBox=1 --set ColzBar2=8 --set BlendBar2=6

# Printing: the print options window over the result (portrait pages, three per side, with the
# ticks where the pages are cut), and the first page of a print into a PDF file (one landscape
# page, the picture centred), rendered by poppler (package poppler-utils).
shoot print-options.png --screenshot-after-start --skin $light --print-window --print-set Orient2=1 \
  --print-set DivsUD=3
"$build/tessarik-cli" print --pdf "$work/print.pdf" --center --quiet
pdftoppm -r 24 -png -f 1 -l 1 -singlefile "$work/print.pdf" "$out/print-page1"
echo "$out/print-page1.png"

# The paintbrush: activated (a Start that only matches), the first half of the columns painted.
shoot paintbrush.png --screenshot --skin $light --tab TabSpecial --set PaintBox=1 --paint 20

# The library windows: Library > New after an analysis of a folder of pictures, with the resize
# options on (wide copies); Library > Merge libraries with two libraries to choose from.
mkdir -p "$work/Holiday"
for i in 1 2 3 4 5 6 7 8; do
  "$build/tessarik-cli" artwork Emergency --out "$work/Holiday/IMG_000$i.JPG" >/dev/null
done
"$build/tessarik-cli" library create --folder "$work/Holiday" --name Holiday >/dev/null 2>&1
shoot library-creation.png --screenshot --skin $light --panel BasicPanel --library-folder "$work/Holiday" \
  --set LibResizeBox=1 --set LibResizeBar=240 --set LibRatioBar=-20
shoot library-merge.png --screenshot --skin $light --panel MergePanel

# The start wizard in place of the option tabs, its second step open; the about box.
shoot wizard.png --screenshot --skin $light --set StartWizard1=1 --set Step1Panel=1 --set Step2Panel=1 \
  --set WizCellsizeBar=14 --set WizAmountBar=20
shoot about-box.png --screenshot --skin $light --about
# The smallest window (asked for 400 x 300 it keeps the size its contents need), with the option
# tabs and with the wizard's steps 2 and 3 open (the panel scrolls rather than clip its questions);
# the web-update window with no update page to read (the running version is shown all the same).
shoot window-smallest.png --screenshot --skin $light --size 400,300
shoot wizard-steps-open.png --screenshot --skin $light --size 400,300 --set StartWizard1=1 --set Step2Panel=1 \
  --set Step3Panel=1
shoot web-update.png --screenshot --skin $light --web-update
# The black-and-white analysis window (method "Black and white optimized") for a photo against a
# library of 400 photos, when the picture corpus is at hand ($TESSARIK_CORPUS, by default
# ~/.cache/tessarik-corpus, with sources/ and tiles_photo/).
corpus=${TESSARIK_CORPUS:-$HOME/.cache/tessarik-corpus}
if [[ -d $corpus/tiles_photo && -f $corpus/sources/chelsea.jpg ]]; then
  mkdir -p "$work/Photos"
  find "$corpus/tiles_photo" -name '*.jpg' | sort | head -400 | while read -r tile; do ln -s "$tile" "$work/Photos/"; done
  "$build/tessarik-cli" library create --folder "$work/Photos" --name Photos >/dev/null 2>&1
  "$build/tessarik-cli" library use Photos >/dev/null
  default_project MosaCkBox=0 MethodBox=5 AmountBar=60
  shoot black-and-white.png --screenshot --skin $light --panel BlackPanel --set SatBar=-100 --set DistBar=2 \
    --set RBTrueRatio=1 \
    "$corpus/sources/chelsea.jpg"
else
  echo "no picture corpus at $corpus: black-and-white.png not taken" >&2
fi
