#!/usr/bin/env bash
# The layer rule holds for src/, and the check finds what breaks it in a small planted tree.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check="$here/check_includes.sh"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$check" "$here/../../src" || fail "src/ breaks the layer rule"

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{core,imaging,engine,job,ui,forms}
printf '#include "core/Arith.h"\n#include <vector>\n' >"$tree/imaging/Fine.cpp"
printf '#include "job/Program.h"\n' >"$tree/engine/Upward.cpp"
printf '  #  include "ui/MainProgram.h"\n' >"$tree/imaging/Spaced.h"
printf '#include "forms/Controls.h"\n' >"$tree/engine/Controls.cpp"
printf '#include "forms/Controls.h"\n#include "engine/Render.h"\n' >"$tree/job/Allowed.cpp"
mkdir -p "$tree/newfolder" && printf '\n' >"$tree/newfolder/X.cpp"
"$check" "$tree" >"$tree/out" 2>&1 && fail "the planted tree passed"
for expected in "engine/Upward.cpp:1 includes job/Program.h" "imaging/Spaced.h:1 includes ui/MainProgram.h" \
                "engine/Controls.cpp:1 includes forms/Controls.h" "newfolder/X.cpp: folder 'newfolder' has no layer"; do
  grep -qF "$expected" "$tree/out" || fail "not reported: $expected"
done
grep -qE "Fine.cpp|Allowed.cpp" "$tree/out" && fail "an allowed include was reported"

((failures == 0)) || { cat "$tree/out"; exit 1; }
echo "layer tests passed"
