# Sourced by demo.sh, play.sh and run-tour.sh: the build of the simulator, a fresh reference
# server and the settings that point moreka-sim at it. Callers run with `set -euo pipefail` and
# from the checkout's root.

# sim_build NAME BUILDDIR LOG: installs the missing Debian packages and builds moreka-sim,
# moreka-devserver and the generated content into BUILDDIR (configure and build output in LOG);
# NAME prefixes the progress lines. Exits 1, showing the end of LOG, when the build fails.
sim_build() {
  local name=$1 build=$2 log=$3
  echo "$name: checking the Debian packages the build needs (scripts/deps.sh)"
  bash scripts/deps.sh
  local launcher=()
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  echo "$name: configuring $build (log: $log)"
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOREKA_BENCH=OFF "${launcher[@]}" >"$log" 2>&1 ||
    { tail -n 30 "$log"; echo "$name: the configure failed (log: $log)"; exit 1; }
  echo "$name: building moreka-sim, moreka-devserver and the generated content (a few minutes the first time)"
  cmake --build "$build" -j "$(nproc)" --target moreka-sim moreka-devserver content_files >>"$log" 2>&1 ||
    { tail -n 30 "$log"; echo "$name: the build failed (log: $log)"; exit 1; }
}

# server_start NAME BUILDDIR SCRATCH LOG: starts moreka-devserver of BUILDDIR on a free loopback
# port with a new state folder under SCRATCH (its log in LOG); sets server_pid and server_url.
# The server also ends once this shell and the programs it started have ended, however they
# end (a kill included): it stops when the pipe it reads, held open by them, closes.
# Exits 1, showing LOG, when the server does not start.
server_pid="" server_url="" server_alive_fd=""
server_start() {
  local name=$1 build=$2 scratch=$3 log=$4
  mkdir -p "$scratch/state"
  mkfifo "$scratch/server-alive"
  # The file exists before the server opens it (after the fifo), so the wait below never reads
  # a missing file: under set -e a failed read in the assignment would end the script.
  : >"$scratch/server.out"
  "$build/devserver/moreka-devserver" --content "$build/content/generated/server" --state "$scratch/state" \
    --exit-on-eof <"$scratch/server-alive" >"$scratch/server.out" 2>"$log" &
  server_pid=$!
  exec {server_alive_fd}>"$scratch/server-alive"
  server_url=""
  for _ in $(seq 1 200); do
    server_url=$(sed -n 's/^moreka-devserver listening on \(http:\/\/127\.0\.0\.1:[0-9]*\).*/\1/p' "$scratch/server.out")
    [ -n "$server_url" ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$server_url" ]; then
    cat "$log" >&2
    echo "$name: the reference server did not start" >&2
    exit 1
  fi
}

# server_stop: stops the server server_start started (nothing when none is running).
server_stop() {
  if [ -n "$server_alive_fd" ]; then exec {server_alive_fd}>&-; server_alive_fd=""; fi
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
  fi
}

# sim_settings WRITABLE: the settings flags that point moreka-sim at the running server, with the
# reference content's account (MOREKA_OPENID, MOREKA_CERT and MOREKA_DRIVERID name another) and
# WRITABLE (made) as its writable folder, into the array sim_settings_args.
sim_settings_args=()
sim_settings() {
  mkdir -p "$1"
  sim_settings_args=(--api-url "$server_url" --download-url "$server_url"
    --openid "${MOREKA_OPENID:-devOpenid0123456789abcdefXYZ}"
    --cert "${MOREKA_CERT:-devCert0123456789abcdefghijklmnopqrstuvwxyzQ}"
    --driverid "${MOREKA_DRIVERID:-5E2D0C1B-8A7F-4E3D-9C2B-1A0F9E8D7C6B}"
    --writable-path "${1%/}/")
}
