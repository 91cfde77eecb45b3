#!/usr/bin/env bash
# Runs a tour headless against a fresh reference server and checks its exit status and that
# its output holds a line; prints the whole output either way.
#   expect_tour.sh BUILDDIR TOUR OUTDIR STATUS TEXT
set -uo pipefail
[ $# -eq 5 ] || { echo "usage: $0 BUILDDIR TOUR OUTDIR STATUS TEXT" >&2; exit 2; }
build=$1 tour=$2 out=$3 want_status=$4 want_text=$5
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
output=$(bash "$here/../../scripts/run-tour.sh" "$build" "$tour" "$out" --headless 2>&1)
status=$?
printf '%s\n' "$output"
if [ "$status" != "$want_status" ]; then
  echo "expect_tour: exit status $status, expected $want_status"
  [ -f "$out/moreka.log" ] && { echo "--- last lines of the module's log"; tail -n 40 "$out/moreka.log"; }
  exit 1
fi
if ! grep -qF -- "$want_text" <<<"$output"; then
  echo "expect_tour: no line holds: $want_text"
  exit 1
fi
echo "expect_tour: status $status and the expected line"
