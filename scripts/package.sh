#!/usr/bin/env bash
# Builds the Debian package of Tessarik Pro from a Release build (build-release/) and prints its
# path. Install it with `sudo apt install ./tessarik_<version>_<arch>.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DTESSARIK_BUILD_TESTS=OFF -DTESSARIK_BUILD_BENCH=OFF >/dev/null
cmake --build build-release -j"$(nproc)"
(cd build-release && cpack -G DEB >/dev/null)
ls "$PWD"/build-release/tessarik_*.deb
