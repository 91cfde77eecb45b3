#!/usr/bin/env bash
# The demo: installs what the build needs, builds moreka, starts the reference server on a free
# loopback port with a fresh state and writable folder, runs the tour (content/tour/demo.tour) in
# a window when there is a display and headless otherwise, and leaves the tour's pictures in
# out/ (or the folder given). One line per step; exits with the tour's status.
#   scripts/demo.sh [OUTDIR]
# MOREKA_TOUR picks another tour; the account is the reference content's own (MOREKA_OPENID,
# MOREKA_CERT and MOREKA_DRIVERID override it).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=${1:-out}
tour=${MOREKA_TOUR:-content/tour/demo.tour}
build=build/release
mkdir -p "$out"
out=$(cd "$out" && pwd)
buildlog=$out/build.log

echo "demo: checking the Debian packages the build needs (scripts/deps.sh)"
bash scripts/deps.sh
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
echo "demo: configuring $build (log: $buildlog)"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOREKA_BENCH=OFF "${launcher[@]}" >"$buildlog" 2>&1 ||
  { tail -n 30 "$buildlog"; echo "demo: the configure failed"; exit 1; }
echo "demo: building moreka-sim, moreka-devserver and the generated content (a few minutes the first time)"
cmake --build "$build" -j "$(nproc)" --target moreka-sim moreka-devserver content_files >>"$buildlog" 2>&1 ||
  { tail -n 30 "$buildlog"; echo "demo: the build failed"; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/moreka-demo-XXXXXX")
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/state" "$scratch/writable"
echo "demo: starting moreka-devserver on a free loopback port (state in $scratch/state)"
"$build/devserver/moreka-devserver" --content "$build/content/generated/server" --state "$scratch/state" \
  >"$scratch/server.out" 2>"$out/devserver.log" &
server_pid=$!
url=""
for _ in $(seq 1 100); do
  url=$(sed -n 's/^moreka-devserver listening on \(http:\/\/127\.0\.0\.1:[0-9]*\).*/\1/p' "$scratch/server.out")
  [ -n "$url" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$url" ]; then
  cat "$out/devserver.log"; echo "demo: the server did not start"; exit 1
fi
echo "demo: server at $url; running $tour (pictures in $out/, the module's log in $out/moreka.log)"

status=0
"$build/host/moreka-sim" --script "$tour" --out "$out" --log "$out/moreka.log" \
  --api-url "$url" --download-url "$url" \
  --openid "${MOREKA_OPENID:-devOpenid0123456789abcdefXYZ}" \
  --cert "${MOREKA_CERT:-devCert0123456789abcdefghijklmnopqrstuvwxyzQ}" \
  --driverid "${MOREKA_DRIVERID:-5E2D0C1B-8A7F-4E3D-9C2B-1A0F9E8D7C6B}" \
  --writable-path "$scratch/writable/" || status=$?
echo "demo: stopping the server"
if [ $status -eq 0 ]; then echo "demo: the tour passed; pictures in $out/"; else echo "demo: the tour failed ($status)"; fi
exit $status
