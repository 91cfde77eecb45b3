#!/usr/bin/env bash
# The demo: installs what the build needs, builds moreka, and runs the tour of the module
# (content/tour/demo.tour) against a fresh reference server on a free loopback port, in a window
# when there is a display and headless otherwise. One line per step; the pictures of the steps
# land in out/ (or the folder given); exits with the tour's status.
#   scripts/demo.sh [OUTDIR]
# MOREKA_TOUR names another tour.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-out}
tour=${MOREKA_TOUR:-content/tour/demo.tour}
build=build/release
mkdir -p "$out"
buildlog=$out/build.log

echo "demo: checking the Debian packages the build needs (scripts/deps.sh)"
bash scripts/deps.sh
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
echo "demo: configuring $build (log: $buildlog)"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOREKA_BENCH=OFF "${launcher[@]}" >"$buildlog" 2>&1 ||
  { tail -n 30 "$buildlog"; echo "demo: the configure failed (log: $buildlog)"; exit 1; }
echo "demo: building moreka-sim, moreka-devserver and the generated content (a few minutes the first time)"
cmake --build "$build" -j "$(nproc)" --target moreka-sim moreka-devserver content_files >>"$buildlog" 2>&1 ||
  { tail -n 30 "$buildlog"; echo "demo: the build failed (log: $buildlog)"; exit 1; }

echo "demo: running $tour against a fresh reference server (pictures in $out/)"
status=0
bash scripts/run-tour.sh "$build" "$tour" "$out" || status=$?
if [ $status -eq 0 ]; then
  echo "demo: the tour passed; the pictures of its steps are in $out/"
else
  echo "demo: the tour failed (status $status); the module's log is $out/moreka.log"
fi
exit $status
