#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, only when missing.
# Idempotent and quiet; runs apt-get update only when something has to be installed.
#   scripts/deps.sh          what the build, tests and demo need
#   scripts/deps.sh fuzz     also clang with libFuzzer and its sanitizer runtimes (scripts/fuzz.sh)
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  libsqlite3-dev sqlite3 libcurl4-openssl-dev curl zlib1g-dev libminizip-dev
  rapidjson-dev libtinyxml2-dev
  libcairo2-dev libpixman-1-dev libpango1.0-dev libpng-dev libsdl2-dev libsdl2-mixer-dev libvorbis-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  fonts-wqy-microhei fontconfig
  libcpp-httplib-dev libssl-dev
  libgtest-dev libgmock-dev googletest
  openjdk-17-jdk-headless
  zip unzip openssl coreutils clang-format
  xvfb  # a display for the windowed tests of scripts/play.sh
)

if [ "${1:-}" = "fuzz" ]; then
  PACKAGES+=(clang libclang-rt-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
