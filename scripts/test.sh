#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite: a normal build, then the same
# suite under the address and undefined-behaviour sanitizers, then the threaded suites
# (HTTP and downloads) under the thread sanitizer.
#   MOREKA_QUICK=1 scripts/test.sh     only the normal build
#   scripts/test.sh -R Md5             extra arguments go to every ctest run
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/deps.sh

jobs=$(nproc)
# run_suite DIR "CMAKE FLAGS" "TARGETS (empty: all)" [ctest args...]
run_suite() {
  local dir=$1 flags=$2 targets=$3; shift 3
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOREKA_BENCH=OFF $flags >/dev/null
  local target_args=()
  if [ -n "$targets" ]; then
    local known
    known=$(cmake --build "$dir" --target help 2>/dev/null)
    for t in $targets; do
      if grep -qE "^\.\.\. $t( |$)" <<<"$known"; then target_args+=(--target "$t"); fi
    done
    if [ ${#target_args[@]} -eq 0 ]; then echo "(no such targets yet: $targets)"; return 0; fi
  fi
  # Show only diagnostics; a failed build stops the run with its full error output.
  if ! cmake --build "$dir" -j "$jobs" "${target_args[@]}" >"$dir/build.log" 2>&1; then
    grep -E -A5 "error|Error" "$dir/build.log" | head -100
    exit 1
  fi
  grep -E "warning:" "$dir/build.log" | sort -u | head -50 || true
  (cd "$dir" && ctest --output-on-failure --timeout 300 -j "$jobs" "$@")
}

echo "== build and tests"
run_suite build/release "" "" "$@"

if [ "${MOREKA_QUICK:-0}" != "1" ]; then
  echo "== address + undefined-behaviour sanitizers"
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  run_suite build/asan "-DMOREKA_SANITIZE=ON" "" "$@"

  echo "== thread sanitizer (threaded suites)"
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp
  run_suite build/tsan "-DMOREKA_TSAN=ON" "engine_tests network_tests net_tests resource_tests fuzz_replay moreka-devserver" -L threaded "$@"
fi
