#!/usr/bin/env bash
# Plays with the module by hand: installs what the build needs and builds moreka (as
# scripts/demo.sh does), starts the reference server on a free loopback port with a fresh state,
# and opens moreka-sim in a window pointed at it (the mouse taps, the keys send the host's
# commands: moreka-sim --help). Closing the window (or Esc) ends moreka-sim and stops the
# server; so does stopping this script. Without a display it says a window is needed and exits 2.
#   scripts/play.sh [moreka-sim arguments...]      e.g. --zoom 0.5, or --frames N to close after N
# The build and the server's log land in out/play/ (MOREKA_PLAY_OUT names another folder);
# MOREKA_PLAY_BUILD names a build made already (no packages checked, nothing built). Exits with
# moreka-sim's status.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play: a window is needed, and there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set);" \
    "scripts/demo.sh runs the tour headless" >&2
  exit 2
fi
source scripts/sim-common.sh
out=${MOREKA_PLAY_OUT:-out/play}
mkdir -p "$out"
if [ -n "${MOREKA_PLAY_BUILD:-}" ]; then
  build=$MOREKA_PLAY_BUILD
  [ -x "$build/host/moreka-sim" ] && [ -x "$build/devserver/moreka-devserver" ] ||
    { echo "play: $build holds no built moreka-sim and moreka-devserver (MOREKA_PLAY_BUILD)" >&2; exit 1; }
else
  build=build/release
  sim_build play "$build" "$out/build.log"
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/moreka-play-XXXXXX")
sim_pid=""
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  server_stop
  rm -rf "$scratch"
  echo "play: the reference server stopped"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
server_start play "$build" "$scratch" "$out/devserver.log"
echo "play: reference server at $server_url (pid $server_pid, fresh state, its log in $out/devserver.log)"
sim_settings "$scratch/writable"

# In the background so that a signal to this script is taken at once (its trap ends the window).
"$build/host/moreka-sim" --window "${sim_settings_args[@]}" "$@" &
sim_pid=$!
echo "play: moreka-sim in a window (pid $sim_pid); close it or press Esc to stop"
status=0
wait "$sim_pid" || status=$?
sim_pid=""
echo "play: moreka-sim ended (status $status)"
exit $status
