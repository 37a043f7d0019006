#!/usr/bin/env bash
# Installs what cross-building Morvane for Windows and testing it under Wine
# needs, and nothing else: the mingw-w64 compilers with POSIX threads, zlib
# built for both targets, Wine for 64-bit and (from Debian's i386
# architecture) 32-bit programs, the tools that fetch and unpack Debian's
# libdeflate, pugixml, libsquish, libpng1.6 and cpp-httplib sources (the
# build compiles them), and zip for the packages.
# Usage: scripts/setup-windows.sh   (as root; a second run does nothing)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
          libz-mingw-w64-dev googletest wine wine64 wine32:i386 dpkg-dev zip unzip groff-base)

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=()
for package in "${packages[@]}"; do
  installed "$package" || missing+=("$package")
done

# apt-get source needs a deb-src entry; one for the first Debian mirror
# this machine is configured with is added when there is none.
. scripts/debian_sources.sh
need_sources=0
has_sources || need_sources=1
need_i386=0
dpkg --print-foreign-architectures | grep -qx i386 || need_i386=1

if [ ${#missing[@]} -eq 0 ] && [ $need_sources -eq 0 ] && [ $need_i386 -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing for the Windows build: ${missing[*]}" \
    "$([ $need_sources -eq 1 ] && echo '(and a deb-src entry)')" \
    "$([ $need_i386 -eq 1 ] && echo '(and the i386 architecture)')" >&2
  echo "Run this as root: sudo scripts/setup-windows.sh" >&2
  exit 1
fi

if [ $need_sources -eq 1 ]; then
  add_sources
fi
if [ $need_i386 -eq 1 ]; then
  echo "Adding the i386 architecture for 32-bit Wine"
  dpkg --add-architecture i386
fi

export DEBIAN_FRONTEND=noninteractive
echo "Installing: ${missing[*]}"
apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
