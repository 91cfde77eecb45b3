#!/usr/bin/env bash
# Runs a tour against a fresh reference server: starts moreka-devserver on a free loopback port
# with a new state folder, runs moreka-sim --script TOUR with a new writable folder, pictures in
# OUTDIR (the module's log in OUTDIR/moreka.log, the server's in OUTDIR/devserver.log), stops
# the server and exits with the tour's status. Used by scripts/demo.sh and the end-to-end tests.
#   scripts/run-tour.sh BUILDDIR TOUR OUTDIR [moreka-sim arguments...]
# The account is the reference content's own; MOREKA_OPENID, MOREKA_CERT and MOREKA_DRIVERID
# name another.
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: $0 BUILDDIR TOUR OUTDIR [moreka-sim arguments...]" >&2; exit 2; }
build=$1 tour=$2 out=$3
shift 3
mkdir -p "$out"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/moreka-tour-XXXXXX")
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/state" "$scratch/writable"
# Made before the server starts: its output's redirection happens in the background, so the first
# read below may otherwise come before the file exists (and fail the run).
: >"$scratch/server.out"
"$build/devserver/moreka-devserver" --content "$build/content/generated/server" --state "$scratch/state" \
  >"$scratch/server.out" 2>"$out/devserver.log" &
server_pid=$!
url=""
for _ in $(seq 1 200); do
  url=$(sed -n 's/^moreka-devserver listening on \(http:\/\/127\.0\.0\.1:[0-9]*\).*/\1/p' "$scratch/server.out")
  [ -n "$url" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$url" ]; then
  cat "$out/devserver.log" >&2
  echo "run-tour: the reference server did not start" >&2
  exit 1
fi
echo "run-tour: reference server at $url"

status=0
"$build/host/moreka-sim" --script "$tour" --out "$out" --log "$out/moreka.log" \
  --api-url "$url" --download-url "$url" \
  --openid "${MOREKA_OPENID:-devOpenid0123456789abcdefXYZ}" \
  --cert "${MOREKA_CERT:-devCert0123456789abcdefghijklmnopqrstuvwxyzQ}" \
  --driverid "${MOREKA_DRIVERID:-5E2D0C1B-8A7F-4E3D-9C2B-1A0F9E8D7C6B}" \
  --writable-path "$scratch/writable/" "$@" || status=$?
exit $status
