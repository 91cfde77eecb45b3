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
run_suite() {
  local dir=$1; shift
  local flags=$1; shift
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOREKA_BENCH=OFF $flags >/dev/null
  cmake --build "$dir" -j "$jobs" 2>&1 | grep -E "error|warning|Error" || true
  cmake --build "$dir" -j "$jobs" >/dev/null
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@")
}

echo "== build and tests"
run_suite build/release "" "$@"

if [ "${MOREKA_QUICK:-0}" != "1" ]; then
  echo "== address + undefined-behaviour sanitizers"
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  run_suite build/asan "-DMOREKA_SANITIZE=ON" "$@"

  echo "== thread sanitizer (threaded suites)"
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
  run_suite build/tsan "-DMOREKA_TSAN=ON" -L threaded "$@"
fi
