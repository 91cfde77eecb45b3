#!/usr/bin/env bash
# Fails when a source includes a folder above its own. The allowed directions, in one place:
# each folder may include itself and the folders listed after it.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A ALLOWED=(
  # engine: base is the ground floor; the scene core (node, action, event) is one layer above
  # render; the frame loop (app) sits on the core; armature and ui sit on the core; network and
  # audio on base alone (the HTTP client reaches the frame loop's scheduler through base).
  [engine/base]=""
  [engine/platform]="engine/base"
  [engine/render]="engine/base engine/platform"
  [engine/node]="engine/base engine/platform engine/render engine/action engine/event"
  [engine/action]="engine/base engine/platform engine/render engine/node engine/event"
  [engine/event]="engine/base engine/platform engine/render engine/node engine/action"
  [engine/app]="engine/base engine/platform engine/render engine/node engine/action engine/event"
  [engine/armature]="engine/base engine/platform engine/render engine/node engine/action engine/event"
  [engine/ui]="engine/base engine/platform engine/render engine/node engine/action engine/event"
  [engine/network]="engine/base engine/platform"
  [engine/audio]="engine/base engine/platform"
)
# The module: every folder may include the engine and the module folders below it, in this order.
MODULE=(common net resource tools animation avatar data stage popup zone bridge)
below="engine"
for m in "${MODULE[@]}"; do
  ALLOWED[src/$m]="$below"
  below="$below src/$m"
done

allowed_for() {  # folder, included folder
  local from=$1 to=$2
  [ "$from" = "$to" ] && return 0
  for a in ${ALLOWED[$from]}; do
    if [ "$a" = "$to" ] || [ "$a" = "${to%%/*}" ]; then return 0; fi
  done
  return 1
}

status=0
for from in "${!ALLOWED[@]}"; do
  [ -d "$from" ] || continue
  while IFS= read -r line; do
    file=${line%%:*}
    inc=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${line#*:}")
    case $inc in engine/*|src/*) ;; *) continue ;; esac
    to=$(cut -d/ -f1-2 <<<"$inc")
    if ! allowed_for "$from" "$to"; then
      echo "layers: $file includes $inc, but $from may include only: ${ALLOWED[$from]:-nothing above it}"
      status=1
    fi
  done < <(grep -rn --include='*.h' --include='*.cpp' -E '^\s*#\s*include "' "$from" | sed -E 's/^([^:]+):[0-9]+:/\1:/')
done
# The engine never includes the module, and nothing of the module or engine includes hosts,
# tools, tests or the reference server.
if grep -rn --include='*.h' --include='*.cpp' -E '#\s*include "(src|host|devserver|content|tests|bench)/' engine; then
  echo "layers: the engine includes a folder above it (listed above)"; status=1
fi
if grep -rn --include='*.h' --include='*.cpp' -E '#\s*include "(host|devserver|content|tests|bench)/' src; then
  echo "layers: the module includes a host, a tool or a test (listed above)"; status=1
fi
[ $status -eq 0 ] && echo "layers: every include points down"
exit $status
