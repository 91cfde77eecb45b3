#!/usr/bin/env bash
# Builds moreka and runs the simulator headless for a few frames, saving a picture.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target moreka-sim >/dev/null
out=${1:-demo.png}
./build/release/host/moreka-sim --headless --frames 48 --save "$out"
echo "demo: saved $out"
