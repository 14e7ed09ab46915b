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
starts() { grep -i '^Starts=' "$home/config/registry.ini" | cut -d= -f2; }

expect_status 0 "help" "$cli" --help
grep -q "tessarik-cli settings" "$home/out" || fail "help does not document settings"

# Nothing works before the installation step; it says why.
expect_status 1 "settings before install" "$cli" settings --home "$home"
grep -q "not properly installed" "$home/err" || fail "no installation message: $(cat "$home/err")"

expect_status 0 "install" "$cli" install --home "$home"
[[ -d "$home/data/Libraries" && -f "$home/config/registry.ini" ]] || fail "install created no folders or store"
sed -i 's/^Skin=0/Skin=3/' "$home/config/registry.ini"
expect_status 0 "install again" "$cli" install --home "$home"
grep -qx "Skin=3" "$home/config/registry.ini" || fail "a second install overwrote the user's Skin"

expect_status 0 "settings with changes" "$cli" settings --home "$home" --set CellsizeBar=48 --set MaskSizeBar=75
expect_line "$home/out" "SF: 1.5"
expect_line "$home/out" "cellW: 72"
expect_line "$home/out" "Snapshot1: 48"
expect_line "$home/out" "Snapshot43: 75"
[[ $(grep -c '^Snapshot' "$home/out") == 59 ]] || fail "settings did not print 59 snapshot values"

# Bad input: one clear line, status 2, nothing written (not even the start count).
before=$(starts)
expect_status 2 "unknown control" "$cli" settings --home "$home" --set NoSuchBar=3
grep -q "no control named NoSuchBar" "$home/err" || fail "unknown control message: $(cat "$home/err")"
expect_status 2 "value not a number" "$cli" settings --home "$home" --set CellsizeBar=4x
expect_status 2 "check box value" "$cli" settings --home "$home" --set ColBox=2
[[ $(starts) == "$before" ]] || fail "bad input changed the start count"

# The Start command, headless.
expect_status 0 "mosaic" "$cli" mosaic --home "$home" --seed 1 --out "$home/result.jpg"
[[ $(od -An -tx1 -N3 "$home/result.jpg" | tr -d ' ') == "ffd8ff" ]] || fail "result.jpg is not a JPEG"
grep -q "Wrote .*result.jpg: 896 x 680 pixels" "$home/out" || fail "mosaic output: $(cat "$home/out")"
expect_status 0 "mosaic as BMP" "$cli" mosaic --home "$home" --out "$home/result.bmp" --set AmountBar=30
[[ $(head -c 2 "$home/result.bmp") == "BM" ]] || fail "result.bmp is not a BMP"

printf 'not a picture' >"$home/bad.jpg"
expect_status 2 "source that is not a picture" "$cli" mosaic --home "$home" --source "$home/bad.jpg" --out "$home/x.jpg"
expect_status 2 "missing source" "$cli" mosaic --home "$home" --source "$home/none.png" --out "$home/x.jpg"
expect_status 2 "missing output folder" "$cli" mosaic --home "$home" --out "$home/no/such/x.jpg"
expect_status 2 "unknown output type" "$cli" mosaic --home "$home" --out "$home/x.gif"
[[ ! -e "$home/x.jpg" && ! -e "$home/x.gif" ]] || fail "a failed run wrote a file"

if ((failures > 0)); then
  echo "$failures CLI check(s) failed"
  exit 1
fi
echo "all CLI checks passed"
