#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need, but only
# those that are missing, so a warm machine pays nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qtbase5-dev qtbase5-dev-tools qttools5-dev-tools libqt5svg5-dev
  libboost-dev libboost-system-dev libboost-filesystem-dev libboost-date-time-dev
  libboost-regex-dev libboost-iostreams-dev libboost-program-options-dev
  libexpat1-dev libfreeimage-dev libzip-dev libxlsxwriter-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libxml2-utils socat libmodbus-dev xvfb x11-utils xdotool
  clang libclang-rt-14-dev lld
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
