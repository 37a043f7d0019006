#!/usr/bin/env bash
# Installs what cross-building Morvane for Windows and testing it under Wine
# needs, and nothing else: the mingw-w64 compilers with POSIX threads, zlib
# built for both targets, Wine for 64-bit and (from Debian's i386
# architecture) 32-bit programs, the tools that fetch and unpack Debian's
# libdeflate, pugixml, libsquish and libpng1.6 sources (the build compiles
# them), and zip for the packages.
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
has_sources() {
  grep -rhsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' \
    /etc/apt/sources.list /etc/apt/sources.list.d/ >/dev/null
}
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

# The mirror of the first "deb" entry, in either format of apt's sources.
first_mirror() {
  local uri
  uri=$(awk '/^[[:space:]]*deb[[:space:]]/ { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' \
    /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | head -n1 || true)
  if [ -z "$uri" ]; then
    uri=$(awk '/^Types:/ { deb = ($0 ~ /[[:space:]]deb([[:space:]]|$)/) }
               deb && /^URIs:/ { print $2; exit }' /etc/apt/sources.list.d/*.sources 2>/dev/null |
      head -n1 || true)
  fi
  echo "${uri:-http://deb.debian.org/debian}"
}

if [ $need_sources -eq 1 ]; then
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  echo "Adding a deb-src entry for $(first_mirror) $codename"
  cat >/etc/apt/sources.list.d/morvane-deb-src.sources <<SOURCES
Types: deb-src
URIs: $(first_mirror)
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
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
