#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the core's unit tests, the command line's
# end-to-end tests and the window's tests (on Qt's offscreen platform, no display needed).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/build.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" --timeout 600
