#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, test and run Gemmary.
# Only missing packages are installed; nothing else on the machine is touched.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libssl-dev libdeflate-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  poppler-utils xauth xvfb x11-utils imagemagick fonts-dejavu-core xdotool
  libqt6svg6 librsvg2-bin libx11-dev dbus-daemon
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0
  dpkg-dev binutils file
  # disk images that the checksum cache's tests mount (as root)
  squashfs-tools e2fsprogs xfsprogs
)
# Extra tools for the comparison benchmarks only (bench/compare.py and bench/walk.py run them).
if [[ "${GEMMARY_BENCH_TOOLS:-0}" == 1 ]]; then
  packages+=(jdupes fdupes rdfind rmlint time python3)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
((${#missing[@]})) || exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "setup: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
