#!/usr/bin/env bash
# Installs the Debian packages that building and testing Morvane needs, and nothing else.
# Usage: scripts/setup.sh [extra-package ...]
# Packages already present are left alone, so a second run does nothing.
set -euo pipefail

# clang and its runtime give the fuzz targets (libFuzzer) and the sanitizers.
# libtinyxml-dev only for the tests and fuzz targets: the classic XML library they
# compare the tool's XML with; the program links pugixml alone. libsquish-dev and
# libpng-dev decode and encode textures and PNGs.
packages=(g++ cmake ninja-build pkg-config zlib1g-dev libdeflate-dev libpugixml-dev libtinyxml-dev libgtest-dev clang
          libclang-rt-14-dev libsquish-dev libpng-dev "$@")

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=()
for package in "${packages[@]}"; do
  installed "$package" || missing+=("$package")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run this as root, or install them yourself:" >&2
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
