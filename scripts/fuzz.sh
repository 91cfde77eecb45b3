#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang, libFuzzer and the address and undefined-
# behaviour sanitizers (build/fuzz), and runs each for SECONDS, several at once. Each target
# starts from its seeds (written by the program itself), its regression inputs and what earlier
# runs found (build/fuzz/corpus/<target>); crashes land in build/fuzz/findings/<target>/.
#   scripts/fuzz.sh SECONDS [TARGET...]     all targets when none is named
#   MOREKA_FUZZ_JOBS=6                      targets run at once (default 6)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz.sh SECONDS [TARGET...]" >&2
  exit 2
fi
seconds=$1
shift
jobs=${MOREKA_FUZZ_JOBS:-6}

bash scripts/deps.sh fuzz

build=$root/build/fuzz
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DMOREKA_FUZZ=ON -DMOREKA_BENCH=OFF >/dev/null
mapfile -t known <"$build/fuzz-targets.txt"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=("${known[@]}"); fi
for t in "${targets[@]}"; do
  if ! printf '%s\n' "${known[@]}" | grep -qx "$t"; then
    echo "unknown target $t (known: ${known[*]})" >&2
    exit 2
  fi
done
build_args=()
for t in "${targets[@]}"; do build_args+=(--target "fuzz_$t"); done
if ! cmake --build "$build" -j "$jobs" "${build_args[@]}" >"$build/build.log" 2>&1; then
  grep -E -A5 "error" "$build/build.log" | head -60
  exit 1
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# run_one TARGET: one fuzzing run; its log is build/fuzz/logs/<target>.log.
run_one() {
  local t=$1
  local program=$build/tests/fuzz_$t corpus=$build/corpus/$t seeds=$build/seeds/$t findings=$build/findings/$t/
  mkdir -p "$corpus" "$findings" "$build/logs"
  rm -rf "$seeds"
  mkdir -p "$seeds"
  "$program" --write-seeds="$seeds" >/dev/null
  local inputs=("$corpus" "$seeds")
  if [ -d "$root/tests/fuzz/regressions/$t" ]; then inputs+=("$root/tests/fuzz/regressions/$t"); fi
  local dict=()
  if [ -f "$root/tests/fuzz/dict/$t.dict" ]; then dict=(-dict="$root/tests/fuzz/dict/$t.dict"); fi
  (cd "$build/logs" && "$program" "${inputs[@]}" "${dict[@]}" -max_total_time="$seconds" -max_len=65536 \
    -timeout=20 -rss_limit_mb=3072 -print_final_stats=1 -artifact_prefix="$findings" \
    >"$build/logs/$t.log" 2>&1) || true
}

running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

# The table: executions, coverage (edges and features) and corpus size at the end, findings.
printf '%-18s %12s %8s %8s %8s %9s\n' target executions cov ft corpus findings
status=0
for t in "${targets[@]}"; do
  log=$build/logs/$t.log
  execs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' | tail -1 || true)
  last=$(grep -E '^#[0-9]+' "$log" | grep -E 'cov: ' | tail -1 || true)
  cov=$(grep -oE 'cov: [0-9]+' <<<"$last" | grep -oE '[0-9]+' || true)
  ft=$(grep -oE 'ft: [0-9]+' <<<"$last" | grep -oE '[0-9]+' || true)
  corp=$(grep -oE 'corp: [0-9]+' <<<"$last" | grep -oE '[0-9]+' || true)
  found=$(find "$build/findings/$t" -type f -newer "$build/seeds/$t" 2>/dev/null | wc -l)
  printf '%-18s %12s %8s %8s %8s %9s\n' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$found"
  if [ "$found" -gt 0 ] || grep -qE 'ERROR: (AddressSanitizer|libFuzzer|LeakSanitizer)|runtime error:' "$log"; then
    status=1
    echo "  $t: see $log and $build/findings/$t/" >&2
  fi
done
exit $status
