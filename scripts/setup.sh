#!/usr/bin/env bash
# Installs the Debian packages that building and testing Morvane needs, and nothing else,
# and the browser tests' one npm package (playwright-core, pinned by tests/browser/package-lock.json).
# Usage: scripts/setup.sh [extra-package ...]
# Packages already present are left alone, so a second run does nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

# clang and its runtime give the fuzz targets (libFuzzer) and the sanitizers.
# libtinyxml-dev only for the tests and fuzz targets: the classic XML library they
# compare the tool's XML with; the program links pugixml alone. libsquish-dev and
# libpng-dev decode and encode textures and PNGs.
# dpkg-dev fetches and unpacks Debian's cpp-httplib source, which the build compiles in.
# chromium and nodejs (with npm) run the browser tests of the page `v` serves.
# groff-base checks that the manual page renders without a warning.
packages=(g++ cmake ninja-build pkg-config zlib1g-dev libdeflate-dev libpugixml-dev libtinyxml-dev libgtest-dev clang
          libclang-rt-14-dev libsquish-dev libpng-dev dpkg-dev chromium nodejs groff-base "$@")
# Debian's nodejs brings no npm; a Node.js installed otherwise brings its own.
command -v npm >/dev/null || packages+=(npm)

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# Node.js may come from elsewhere than Debian; one on PATH will do.
present() {
  if [ "$1" = nodejs ] && command -v node >/dev/null; then return 0; fi
  installed "$1"
}

missing=()
for package in "${packages[@]}"; do
  present "$package" || missing+=("$package")
done

. scripts/debian_sources.sh
need_sources=0
has_sources || need_sources=1

# The browser tests' package, installed as the lock file pins it, again when
# the lock file changes.
install_browser_tests() {
  local folder=tests/browser
  local stamp=$folder/node_modules/.installed-lock.json
  if ! cmp -s "$folder/package-lock.json" "$stamp"; then
    echo "Installing the browser tests' packages (npm ci in $folder)"
    (cd "$folder" && npm ci --no-audit --no-fund --loglevel=error)
    cp "$folder/package-lock.json" "$stamp"
  fi
}

if [ ${#missing[@]} -eq 0 ] && [ $need_sources -eq 0 ]; then
  install_browser_tests
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" "$([ $need_sources -eq 1 ] && echo '(and a deb-src entry)')" >&2
  echo "Run this as root, or install them yourself:" >&2
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi

[ $need_sources -eq 1 ] && add_sources
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
install_browser_tests
