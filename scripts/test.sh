#!/usr/bin/env bash
# Installs what is missing, checks layering and format, builds, and runs the whole suite: a
# normal build, then the same suite under the address and undefined-behaviour sanitizers, then
# the threaded suites (engine core, HTTP, server protocol, downloads) under the thread sanitizer.
#   MOREKA_QUICK=1 scripts/test.sh     only the normal build
#   scripts/test.sh -R Md5             extra arguments go to every ctest run
#   scripts/test.sh --stress N [...]   only the normal build: every test N times in a row pinned to
#                                      one core, then the whole suite once with twice as many jobs
#                                      as cores (MOREKA_STRESS_CORE picks the core, default the last)
# The full run also runs the normal build's threaded suites (HTTP, downloads, the stage, pop-ups,
# zone, bridge) once pinned to one core, where a wait that ends early or an assertion on a racing
# state shows.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

stress=0
if [ "${1:-}" = "--stress" ]; then
  [[ "${2:-}" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 --stress N [ctest arguments...]" >&2; exit 2; }
  stress=$2
  shift 2
fi

bash scripts/deps.sh
bash scripts/check-layers.sh
bash scripts/check-format.sh

jobs=$(nproc)
# The last core this process may run on: the single core of the pinned runs.
one_core=${MOREKA_STRESS_CORE:-$(taskset -cp $$ | sed 's/.*: *//' | tr ',-' '\n\n' | tail -n 1)}

# Every suite the build declares must have registered tests: a suite that lost its tests (an
# emptied folder, a broken discovery) fails the run instead of quietly testing less.
check_suites() {
  local dir=$1 list=$2 registered
  registered=$(cd "$dir" && ctest --show-only=json-v1)
  for s in $(cat "$dir/$list"); do
    if ! grep -q "/tests/$s\"" <<<"$registered"; then
      echo "suite $s registered no tests in $dir"; exit 1
    fi
  done
}

# run_suite DIR "CMAKE FLAGS" SUITE-LIST [ctest args...]
# SUITE-LIST is test-suites.txt (build everything) or threaded-suites.txt (build those suites
# and the reference server); the build writes both lists.
run_suite() {
  local dir=$1 flags=$2 list=$3; shift 3
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOREKA_BENCH=OFF $flags >/dev/null
  local target_args=() targets=""
  if [ "$list" != test-suites.txt ]; then targets="$(cat "$dir/$list") moreka-devserver"; fi
  if [ -n "$targets" ]; then
    local known
    known=$(cmake --build "$dir" --target help 2>/dev/null)
    for t in $targets; do
      if ! grep -qE "^\.\.\. $t( |$)" <<<"$known"; then echo "no such target: $t (scripts/test.sh names it)"; exit 1; fi
      target_args+=(--target "$t")
    done
  fi
  # Show only diagnostics; a failed build stops the run with its full error output.
  if ! cmake --build "$dir" -j "$jobs" "${target_args[@]}" >"$dir/build.log" 2>&1; then
    grep -E -A5 "error|Error" "$dir/build.log" | head -100
    exit 1
  fi
  grep -E "warning:" "$dir/build.log" | sort -u | head -50 || true
  check_suites "$dir" "$list"
  (cd "$dir" && ctest --output-on-failure --timeout 300 -j "$jobs" "$@")
}

echo "== build and tests"
run_suite build/release "" test-suites.txt "$@"

if [ "$stress" -gt 0 ]; then
  echo "== stress: every test $stress times in a row on core $one_core"
  (cd build/release && taskset -c "$one_core" ctest --output-on-failure --timeout 600 --repeat until-fail:"$stress" "$@")
  echo "== stress: the whole suite with $((2 * jobs)) jobs on $jobs cores"
  (cd build/release && ctest --output-on-failure --timeout 600 -j $((2 * jobs)) "$@")
  exit 0
fi

if [ "${MOREKA_QUICK:-0}" != "1" ]; then
  echo "== threaded suites pinned to core $one_core"
  (cd build/release && taskset -c "$one_core" ctest --output-on-failure --timeout 300 -L threaded "$@")

  echo "== address + undefined-behaviour sanitizers"
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  run_suite build/asan "-DMOREKA_SANITIZE=ON" test-suites.txt "$@"

  echo "== thread sanitizer (threaded suites)"
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp
  run_suite build/tsan "-DMOREKA_TSAN=ON" threaded-suites.txt -L threaded "$@"
fi
