#!/usr/bin/env bash
# The demo: installs what the build needs, builds moreka, and runs the tour of the module
# (content/tour/demo.tour) against a fresh reference server on a free loopback port, in a window
# when there is a display and headless otherwise. One line per step; the pictures of the steps
# land in out/ (or the folder given); exits with the tour's status.
#   scripts/demo.sh [OUTDIR]
# MOREKA_TOUR names another tour.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/sim-common.sh
out=${1:-out}
tour=${MOREKA_TOUR:-content/tour/demo.tour}
build=build/release
mkdir -p "$out"
sim_build demo "$build" "$out/build.log"

echo "demo: running $tour against a fresh reference server (pictures in $out/)"
status=0
bash scripts/run-tour.sh "$build" "$tour" "$out" || status=$?
if [ $status -eq 0 ]; then
  echo "demo: the tour passed; the pictures of its steps are in $out/"
else
  echo "demo: the tour failed (status $status); the module's log is $out/moreka.log"
fi
exit $status
