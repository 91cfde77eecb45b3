#!/usr/bin/env bash
# Builds the benchmarks in Release (build/bench) and runs every bench/ program pinned to one
# core, then prints one table of all ratios (project time / reference time, lower is better;
# median of per-round ratios with quartiles) and which goals are met. Figures that are not
# timed in rounds (memory at one catalogue size against another, requests against their
# allowance) carry their unit in the project and reference columns.
#   MOREKA_BENCH_CORE   core to pin to (default: the highest-numbered one)
#   MOREKA_BENCH_ONLY   run only programs whose name contains this text
#   MOREKA_BENCH_ROUNDS, MOREKA_BENCH_SAMPLE_MS, MOREKA_BENCH_MIB, MOREKA_BENCH_CASE: passed to
#   the programs (the last runs only the cases whose name contains it)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD="$ROOT/build/bench"
JOBS=${MOREKA_JOBS:-6}

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DMOREKA_BENCH=ON >/dev/null
programs=$(cd "$ROOT/bench" && ls */*.cpp | grep -v "^support/" | sed 's|.*/||; s|\.cpp$||' | sort)
targets=(moreka-devserver)  # the resource benchmarks serve their files from it
for p in $programs; do targets+=("bench_$p"); done
cmake --build "$BUILD" -j "$JOBS" --target "${targets[@]}" >/dev/null

CORE=${MOREKA_BENCH_CORE:-$(($(nproc) - 1))}
PIN=()
if command -v taskset >/dev/null; then PIN=(taskset -c "$CORE"); fi
OUT=$(mktemp)
trap 'rm -f "$OUT"' EXIT

status=0
for p in $programs; do
  if [ -n "${MOREKA_BENCH_ONLY:-}" ] && [[ "$p" != *"$MOREKA_BENCH_ONLY"* ]]; then continue; fi
  bin=$(find "$BUILD" -name "bench_$p" -type f -perm -u+x | head -n 1)
  echo "== $p (core $CORE)" >&2
  if ! (cd "$BUILD" && "${PIN[@]}" "$bin") | tee -a "$OUT" >&2; then
    echo "!! $p failed" | tee -a "$OUT" >&2
    status=1
  fi
done

echo
printf '%-48s %8s %17s %7s %14s %14s  %s\n' "case" "ratio" "quartiles" "goal" "project" "reference" "goal met"
awk '
  $1 == "RATIO" {
    name = $2
    delete v
    for (i = 3; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
    met = $NF == "met" ? "yes" : "NO"
    # Timed cases are in microseconds; figures compared across sizes or against an allowance
    # name their unit (MiB, requests).
    unit = v["unit"] == "" ? "us" : v["unit"]
    project = sprintf("%.1f %s", v["project_us"], unit)
    reference = sprintf("%.1f %s", v["reference_us"], unit)
    printf "%-48s %8s %17s %7s %14s %14s  %s\n", name, v["median"], v["iqr"], v["goal<"], project, reference, met
    total++; if (met == "yes") good++
  }
  $1 == "NOTE" { text = $3; for (i = 4; i <= NF; ++i) text = text " " $i; notes = notes sprintf("  %s: %s\n", $2, text) }
  $1 == "!!" { failed = failed "  " $0 "\n" }
  END {
    printf "\n%d of %d goals met\n", good, total
    if (notes != "") printf "\nnotes:\n%s", notes
    if (failed != "") printf "\nfailed programs:\n%s", failed
  }' "$OUT"
exit $status
