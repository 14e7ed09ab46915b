#!/usr/bin/env bash
# The desktop program's command line: a --home folder that is empty or cannot be used is refused
# with a message and status 2, before the program touches any folder, its user's own included.
#
#   tests/gui/run_gui_command_line_tests.sh path/to/tessarik
set -uo pipefail

gui=${1:?usage: run_gui_command_line_tests.sh path/to/tessarik}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$work/user" "$work/cwd"
printf 'x' >"$work/file"
cd "$work/cwd" || exit 1
for folder in "" "$work/file" "$work/file/below"; do
  # The user's own folders are those of HOME and the XDG variables: none may appear.
  env -i HOME="$work/user" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen \
    timeout 60 "$gui" --home "$folder" --startup-report >"$work/out" 2>"$work/err"
  status=$?
  [[ $status == 2 ]] || fail "--home '$folder': exit status $status, expected 2 ($(head -c 300 "$work/err"))"
  grep -qE "tessarik: The home folder \(--home\) (must not be empty|is not a folder|cannot be made)" "$work/err" ||
    fail "--home '$folder': $(cat "$work/err")"
done
[[ -z $(ls -A "$work/user") && -z $(ls -A "$work/cwd") ]] ||
  fail "a refused home wrote files: $(find "$work/user" "$work/cwd" -mindepth 1 | head -5)"

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all desktop command-line checks passed"
