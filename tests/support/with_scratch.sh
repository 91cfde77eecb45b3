#!/usr/bin/env bash
# Runs a command with a scratch folder of its own under TMPDIR, made with a unique name and
# removed when the command ends (by this script only): every "@SCRATCH@" in the arguments becomes
# the folder's path, ending in "/". Exits with the command's status.
#   with_scratch.sh COMMAND [ARGUMENTS...]
set -uo pipefail
scratch=$(mktemp -d "${TMPDIR:-/tmp}/moreka-scratch-XXXXXX") || exit 2
trap 'rm -rf "$scratch"' EXIT
args=()
for a in "$@"; do args+=("${a//@SCRATCH@/$scratch/}"); done
"${args[@]}"
