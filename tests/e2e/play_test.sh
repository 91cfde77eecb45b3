#!/usr/bin/env bash
# scripts/play.sh on a built tree: the window it needs, the server it starts and stops.
#   play_test.sh BUILDDIR OUTDIR CASE
#   headlessRefused          no display: exit 2 with the line saying why, before building anything
#   noWindowStopsServer      a display named but no window possible: moreka-sim exits 2, and so
#                            does play.sh, with the server stopped
#   windowClosesStopsServer  (Xvfb) the window opens on the server's URL and closes after its
#                            frames; exit 0 and the server stopped
#   signalStopsBoth          (Xvfb) a TERM to play.sh while the window is open ends moreka-sim
#                            and the server
# The Xvfb cases exit 77 (skipped) when Xvfb is missing.
set -uo pipefail
[ $# -eq 3 ] || { echo "usage: $0 BUILDDIR OUTDIR CASE" >&2; exit 2; }
build=$1 out=$2 case=$3
play=$(cd "$(dirname "$0")/../.." && pwd)/scripts/play.sh
rm -rf "$out"
mkdir -p "$out"
log=$out/play.out

fail() { echo "play_test $case: $*"; echo "--- play.sh said:"; cat "$log"; exit 1; }
expect_status() { [ "$1" = "$2" ] || fail "exit status $1, expected $2"; }
expect_line() { grep -qE -- "$1" "$log" || fail "no line matches: $1"; }
# A virtual display of its own (DISPLAY set); exit 77 (skipped) without Xvfb.
xvfb_pid=""
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null' EXIT
start_xvfb() {
  command -v Xvfb >/dev/null || { echo "play_test $case: Xvfb is missing (skipped)"; exit 77; }
  Xvfb -displayfd 3 -nolisten tcp -screen 0 800x1000x24 3>"$out/display" 2>"$out/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$out/display" ] && break
    sleep 0.1
  done
  [ -s "$out/display" ] || { cat "$out/xvfb.log"; fail "Xvfb did not start"; }
  export DISPLAY=:$(head -n 1 "$out/display")
  # Under the address sanitizer: the X client and GL driver libraries SDL loads keep memory
  # until exit, and are unloaded before the leak check can name them (the full unwind that
  # would reach SDL's frames deadlocks in the GL driver's JIT). The headless runs check leaks.
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
}
# The server play.sh printed it started: its process gone and its port closed.
expect_server_stopped() {
  local line pid port
  line=$(grep -E '^play: reference server at http://127\.0\.0\.1:[0-9]+ \(pid [0-9]+' "$log") ||
    fail "play.sh named no server"
  pid=$(sed -E 's/.*\(pid ([0-9]+).*/\1/' <<<"$line")
  port=$(sed -E 's/.*127\.0\.0\.1:([0-9]+).*/\1/' <<<"$line")
  if kill -0 "$pid" 2>/dev/null; then fail "the server (pid $pid) still runs"; fi
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then fail "port $port still takes connections"; fi
  expect_line '^play: the reference server stopped$'
}
run_play() { env MOREKA_PLAY_BUILD="$build" MOREKA_PLAY_OUT="$out" "$@" >"$log" 2>&1; }

case $case in
  headlessRefused)
    # A build that does not exist: the refusal comes before anything is looked at or built.
    env -u DISPLAY -u WAYLAND_DISPLAY MOREKA_PLAY_BUILD=/nonexistent MOREKA_PLAY_OUT="$out" \
      bash "$play" >"$log" 2>&1
    expect_status $? 2
    expect_line '^play: a window is needed, and there is no display \(neither DISPLAY nor WAYLAND_DISPLAY is set\)'
    if grep -q 'reference server' "$log"; then fail "a server was started"; fi
    ;;
  noWindowStopsServer)
    run_play env DISPLAY=:97 SDL_VIDEODRIVER=offscreen bash "$play" --frames 5
    expect_status $? 2
    expect_line '^moreka-sim: --window: no display \(SDL fell back to the offscreen video driver\)$'
    expect_server_stopped
    ;;
  windowClosesStopsServer)
    start_xvfb
    run_play bash "$play" --frames 24
    expect_status $? 0
    url=$(sed -nE 's/^play: reference server at (http:\/\/127\.0\.0\.1:[0-9]+) .*/\1/p' "$log")
    expect_line "^moreka-sim: settings api-url=$url download-url=$url openid=\*\*\* cert=\*\*\* "
    if grep -q 'running headless' "$log"; then fail "moreka-sim ran headless"; fi
    expect_line '^play: moreka-sim ended \(status 0\)$'
    expect_server_stopped
    ;;
  signalStopsBoth)
    start_xvfb
    env MOREKA_PLAY_BUILD="$build" MOREKA_PLAY_OUT="$out" bash "$play" >"$log" 2>&1 &
    player=$!
    # Until the window is up (real time: the build is made, only the start-up runs).
    for _ in $(seq 1 600); do
      grep -q '^moreka-sim: settings ' "$log" && break
      kill -0 "$player" 2>/dev/null || break
      sleep 0.1
    done
    grep -q '^moreka-sim: settings ' "$log" || fail "the window did not come up"
    sim=$(sed -nE 's/^play: moreka-sim in a window \(pid ([0-9]+)\).*/\1/p' "$log")
    [ -n "$sim" ] || fail "play.sh named no moreka-sim"
    kill -0 "$sim" 2>/dev/null || fail "moreka-sim ended before the signal"
    kill -TERM "$player"
    wait "$player"
    expect_status $? 143
    if kill -0 "$sim" 2>/dev/null; then fail "moreka-sim (pid $sim) still runs"; fi
    expect_server_stopped
    ;;
  *) echo "play_test: unknown case $case" >&2; exit 2 ;;
esac
echo "play_test $case: ok"
