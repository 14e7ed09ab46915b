#!/usr/bin/env bash
# Installs what is missing, builds, runs the installation step and the main job.
#
#   ./scripts/run.sh                 a mosaic of the built-in picture (tessarik-cli demo)
#   ./scripts/run.sh settings --set CellsizeBar=48 --set MaskSizeBar=75
#   ./scripts/run.sh mosaic --source photo.jpg --out mosaic.jpg
#
# Arguments are those of tessarik-cli (see `build/tessarik-cli --help`).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/build.sh
./build/tessarik-cli install
if (($# == 0)); then
  set -- demo
fi
./build/tessarik-cli "$@"
