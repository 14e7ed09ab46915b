#!/usr/bin/env bash
# The layer rule holds for src/, and the check finds each kind of break in a small planted tree.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check="$here/check_includes.py"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

python3 "$check" "$here/../../src" || fail "src/ breaks the layer rule"

tree=$(mktemp -d)
out=$(mktemp)
trap 'rm -rf "$tree" "$out"' EXIT
mkdir -p "$tree"/{core,imaging/codecs,host,forms,library,persistence,engine,patterns,editing,output,job,ui,newfolder}
plant() { printf "$2" >"$tree/$1"; }

# Allowed: each must pass unreported.
plant imaging/Fine.cpp '#include "core/Arith.h"\n#include <vector>\n#include "../core/Random.h"\n'
plant imaging/codecs/Codec.cpp '#include "Codecs.h"\n#include "../Fine.h"\n'
plant imaging/codecs/Codecs.h '\n'
plant job/Allowed.cpp '#include "forms/Controls.h"\n#include <engine/Render.h>\nstruct Program;\nvoid F(Program& p);\n'
plant patterns/OneWay.cpp '#include "engine/CellLayout.h"\n'
plant engine/Words.h '// Handlers take a Program& and a struct Program; lives in job/.\nstruct ProgramRun;\nvoid G(ProgramRun& run);\nconst char* kText = "Program&";\n'
plant library/Up.cpp '#include "persistence/Folders.h"\n'

# Broken: each line of `expected` must be reported.
plant engine/Upward.cpp '#include "job/Program.h"\n'
plant imaging/Spaced.h '  #  include "ui/MainProgram.h"\n'
plant engine/Controls.cpp '#include "forms/Controls.h"\n'
plant patterns/Angled.cpp '#include <job/Program.h>\n'
plant output/Relative.cpp '#include "../job/Program.h"\n'
plant imaging/Detour.cpp '#include "imaging/../ui/Wizard.h"\n'
plant library/Table.inc '#include "job/RunLog.h"\n'
plant core/Version.cpp.in '#include "imaging/Bitmap32.h"\n'
plant forms/Registry.h '#include <map>\n\nstruct Program;\n'
plant host/Handlers.h 'class  Program ;\n'
plant engine/Callback.h 'using Handler = void (*)(Program &program);\nvoid H(const Program* p);\n'
plant editing/Back.cpp '#include "output/Writer.h"\n'
plant output/Forth.h '#include "editing/Back.h"\n'
plant newfolder/X.cpp '\n'

python3 "$check" "$tree" >"$out" 2>&1 && fail "the planted tree passed"
while IFS= read -r expected; do
  grep -qF -- "$expected" "$out" || fail "not reported: $expected"
done <<'LIST'
engine/Upward.cpp:1 includes job/Program.h, a layer above engine/
imaging/Spaced.h:1 includes ui/MainProgram.h, a layer above imaging/
engine/Controls.cpp:1 includes forms/Controls.h: engine/ works on values
patterns/Angled.cpp:1 includes job/Program.h, a layer above patterns/
output/Relative.cpp:1 includes ../job/Program.h (job/Program.h), a layer above output/
imaging/Detour.cpp:1 includes imaging/../ui/Wizard.h (ui/Wizard.h), a layer above imaging/
library/Table.inc:1 includes job/RunLog.h, a layer above library/
core/Version.cpp.in:1 includes imaging/Bitmap32.h, a layer above core/
forms/Registry.h:3 declares Program below job/
host/Handlers.h:1 declares Program below job/
engine/Callback.h:1 uses Program& below job/
engine/Callback.h:2 uses Program& below job/
folders editing/, output/ of one layer include each other in a circle:
  editing/Back.cpp:1 includes output/Writer.h
  output/Forth.h:1 includes editing/Back.h
newfolder/X.cpp: folder 'newfolder' has no layer
LIST
grep -E "Fine.cpp|Codec.cpp|Allowed.cpp|OneWay.cpp|Words.h|library/Up.cpp|engine/, patterns/" "$out" &&
  fail "an allowed file was reported"

((failures == 0)) || { cat "$out"; exit 1; }
echo "layer tests passed"
