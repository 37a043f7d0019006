#!/usr/bin/env bash
# Packs examples/ into an archive, lists it, extracts it, and packs the
# extracted files again: both archives must be identical, byte for byte.
# The same once more through an sds dump. Everything is left in out/demo.
# Usage: scripts/demo.sh path/to/morvane
set -euo pipefail

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 path/to/morvane" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
tool=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work="$root/out/demo"
rm -rf "$work"
mkdir -p "$work"

step() { printf '\n== %s\n' "$*"; }

# Runs the tool and stops the demo when it printed anything beyond its
# banner (the tool itself always exits with 0).
quiet() {
  local output
  output=$("$tool" "$@")
  if [ "$output" != "Morvane v1.0.1" ]; then
    printf '%s\n' "$output"
    echo "demo: 'morvane $*' reported a problem" >&2
    exit 1
  fi
}

same() {
  if cmp -s "$1" "$2"; then
    echo "$(basename "$2") is identical to $(basename "$1") ($(wc -c < "$1") bytes)"
  else
    echo "demo: $2 differs from $1" >&2
    exit 1
  fi
}

step "Pack examples/Stream.xml into out/demo/examples.sds"
quiet c -o "$work/examples.sds" "$root/examples/Stream.xml"
echo "$(wc -c < "$work/examples.sds") bytes"

step "List out/demo/examples.sds"
"$tool" l "$work/examples.sds"

step "Extract it into out/demo/extracted"
quiet e -o "$work/extracted" "$work/examples.sds"
(cd "$work/extracted" && ls -l)

step "Compare the files of the typed resources with their sources"
for name in demo_wall.img MIP_demo_wall.img chime.fsb demo_harbour main.lua util.lua \
  demo_startup.cfg; do
  same "$root/examples/$name" "$work/extracted/$name"
done

step "Pack the extracted files again"
quiet c -o "$work/again.sds" "$work/extracted/Stream.xml"
same "$work/examples.sds" "$work/again.sds"

step "Round trip through an sds dump"
quiet e -s -o "$work/examples.dump" "$work/examples.sds"
quiet c -s -o "$work/from-dump.sds" "$work/examples.dump"
same "$work/examples.sds" "$work/from-dump.sds"

step "Done: every byte survived both round trips"
