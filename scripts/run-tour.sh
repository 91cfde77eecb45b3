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
source "$(dirname "$0")/sim-common.sh"
mkdir -p "$out"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/moreka-tour-XXXXXX")
cleanup() {
  server_stop
  rm -rf "$scratch"
}
trap cleanup EXIT
server_start run-tour "$build" "$scratch" "$out/devserver.log"
echo "run-tour: reference server at $server_url"
sim_settings "$scratch/writable"

status=0
"$build/host/moreka-sim" --script "$tour" --out "$out" --log "$out/moreka.log" "${sim_settings_args[@]}" "$@" ||
  status=$?
exit $status
