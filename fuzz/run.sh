#!/usr/bin/env bash
# Builds the fuzz harnesses (clang, libFuzzer, AddressSanitizer + UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs each for SECONDS (default 600), one after another, or JOBS at a time.
#
#   fuzz/run.sh [-j JOBS] [SECONDS] [HARNESS...]
#
# Harnesses: library_list library_data ini_document settings_store project_file language_file bmp gif picture
# user_dirs (all when none is named). The seed corpus is written anew into build-fuzz/seeds/; what
# a run adds goes to fuzz/corpus/HARNESS/ and is used again by the next run; crashes, timeouts and
# broken promises go to fuzz/findings/HARNESS/ with the run's log. Both folders are ignored by git.
# Replay one input: build-fuzz/fuzz/fuzz_HARNESS FILE. FUZZ_TIMEOUT (default 120) is the seconds one
# input may take.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

jobs=1
if [[ ${1:-} == -j ]]; then
  jobs=$2
  shift 2
fi
seconds=${1:-600}
[[ $# -gt 0 ]] && shift
all=(library_list library_data ini_document settings_store project_file language_file bmp gif picture user_dirs)
harnesses=("$@")
((${#harnesses[@]})) || harnesses=("${all[@]}")

./scripts/install-deps.sh --fuzz

build=build-fuzz
# -O1 and assertions on (no NDEBUG): the harnesses check what the code asserts too.
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DTESSARIK_BUILD_FUZZERS=ON -DTESSARIK_BUILD_GUI=OFF -DTESSARIK_BUILD_TESTS=OFF -DTESSARIK_BUILD_BENCH=OFF >/dev/null
targets=(fuzz_seeds)
for h in "${harnesses[@]}"; do targets+=("fuzz_$h"); done
cmake --build "$build" -j"${BUILD_JOBS:-2}" --target "${targets[@]}"

rm -rf "$build/seeds"
"$build/fuzz/fuzz_seeds" "$build/seeds"

# A reader may take up to 1.6 GB for the largest picture it accepts (400 megapixels), and filling
# that much under AddressSanitizer takes up to a minute on a busy machine: the limits sit above
# that, so that only more than the design allows counts as running out of memory or time.
run_one() {
  local h=$1
  local corpus=fuzz/corpus/$h findings=fuzz/findings/$h
  mkdir -p "$corpus" "$findings"
  local dict=()
  case $h in ini_document | settings_store | project_file | language_file) dict=(-dict=fuzz/ini.dict) ;; esac
  echo "fuzzing $h for $seconds s (log: $findings/log)"
  set +e
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
    "$root/$build/fuzz/fuzz_$h" "$corpus" "$build/seeds/$h" "${dict[@]}" \
    -max_total_time="$seconds" -timeout="${FUZZ_TIMEOUT:-120}" -rss_limit_mb=4096 -malloc_limit_mb=2048 \
    -artifact_prefix="$findings/" -print_final_stats=1 >"$findings/log" 2>&1
  local status=$?
  set -e
  echo "$status" >"$findings/status"
}
export -f run_one
export seconds build root

printf '%s\n' "${harnesses[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'

# One line per harness: executions, speed, coverage, corpus, findings.
printf '\n%-15s %8s %10s %8s %6s %7s %10s  %s\n' harness seconds execs exec/s cov ft corpus findings
failed=0
for h in "${harnesses[@]}"; do
  log=fuzz/findings/$h/log
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+.*(cov:|DONE)' "$log" | tail -1)
  cov=$(sed -n 's/.*cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.*ft: \([0-9]*\).*/\1/p' <<<"$last")
  corpus=$(sed -n 's/.*corp: \([0-9]*\/[0-9a-zA-Z]*\).*/\1/p' <<<"$last")
  found=$(find "fuzz/findings/$h" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  printf '%-15s %8s %10s %8s %6s %7s %10s  %s\n' "$h" "$seconds" "${execs:-?}" "${speed:-?}" "${cov:-?}" "${ft:-?}" \
    "${corpus:-?}" "$found"
  [[ $(cat "fuzz/findings/$h/status") == 0 && $found == 0 ]] || failed=1
done
exit "$failed"
