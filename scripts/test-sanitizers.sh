#!/usr/bin/env bash
# Builds the core's unit tests and the command line under AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ and runs them (the GoogleTest suites and the
# command line's end-to-end tests). Any report of either sanitizer fails the run: undefined
# behaviour aborts at once, and a leak makes the program's exit status non-zero.
#
#   scripts/test-sanitizers.sh [GTEST_FILTER]   e.g. 'PictureIO*' to run only those suites
#
# It takes several times as long as scripts/test.sh, so it is not part of .ci/run; run it after
# changing parsers, codecs or anything that handles memory by hand.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# -O1 keeps the stack traces readable; no NDEBUG, so assertions run too.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DTESSARIK_BUILD_GUI=OFF -DTESSARIK_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j"${BUILD_JOBS:-$(nproc)}" --target tessarik_tests tessarik-cli tessarik_picture_pixels web-viewer

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:check_initialization_order=1:strict_init_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd build-asan
if [[ $# -gt 0 ]]; then
  ./tessarik_tests --gtest_filter="$1"
else
  ctest --output-on-failure -j"$(nproc)" --timeout 1800
fi
