#!/usr/bin/env bash
# Packs examples/ into an archive, lists it, extracts it, and packs the
# extracted files again: both archives must be identical, byte for byte
# (memory figures, descriptor names, the script's name and hash words
# included), and every typed file must come out as it went in. The same once more
# through an sds dump. Everything is left in out/demo.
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

# The files of the typed resources in examples/, as extraction names them.
typed_files=(demo_wall.img MIP_demo_wall.img chime.fsb demo_harbour main.lua util.lua
  demo_startup.cfg)
# Every kind the example holds: three generic types and the six typed ones.
kinds=(XML Table FrameNameTable Texture Mipmap Sound AudioSectors Script MemFile)

step() { printf '\n== %s\n' "$*"; }
fail() {
  echo "demo: $*" >&2
  exit 1
}
size() { wc -c < "$1" | tr -d ' '; }

# Runs the tool and stops the demo when it did not do everything (an exit
# status other than 0) or printed anything beyond its banner.
quiet() {
  local output status=0
  output=$("$tool" "$@") || status=$?
  if [ "$status" -ne 0 ] || [ "$output" != "Morvane v1.0.1" ]; then
    printf '%s\n' "$output"
    fail "'morvane $*' reported a problem (exit status $status)"
  fi
}

same() {
  cmp -s "$1" "$2" || fail "$2 differs from $1"
}

step "morvane c -o out/demo/examples.sds examples/Stream.xml"
quiet c -o "$work/examples.sds" "$root/examples/Stream.xml"
records=$(grep -c '<Resource>' "$root/examples/Stream.xml")
echo "packed $records resources into examples.sds ($(size "$work/examples.sds") bytes)"
cmp -s "$root/examples/demo.sds" "$work/examples.sds" ||
  fail "examples.sds is not the archive shipped as examples/demo.sds: commit it again"
echo "examples.sds is the archive shipped as examples/demo.sds"

step "morvane l out/demo/examples.sds, in short (all of it in out/demo/listing.txt)"
"$tool" l "$work/examples.sds" > "$work/listing.txt"
# Each resource's type and what its payload holds, as the listing says it;
# the entry's size for resources without a line of their own.
awk 'function flush() { if (type != "") printf "  %-15s %s\n", type, (what != "" ? what : "payload of " size " bytes, no name") }
     /^Resource: / { flush(); type = $2; what = ""; next }
     type != "" && /^Size: / { size = $2 }
     type != "" && /^(File|Sound|Directory)/ { what = $0 }
     type != "" && /^  -- File/ { sub(/,$/, ""); what = what "\n" sprintf("  %-15s %s", "", $0) }
     /^# Resource Types/ { flush(); type = "" }' "$work/listing.txt"
for kind in "${kinds[@]}"; do
  grep -qx "Resource: $kind" "$work/listing.txt" || fail "the listing shows no $kind"
done
echo "every kind listed: ${kinds[*]}"

step "morvane e -o out/demo/extracted out/demo/examples.sds"
quiet e -o "$work/extracted" "$work/examples.sds"
files=$(cd "$work/extracted" && ls)
echo "$(echo "$files" | wc -l | tr -d ' ') files:" $files
for name in "${typed_files[@]}"; do
  same "$root/examples/$name" "$work/extracted/$name"
done
echo "the ${#typed_files[@]} files of the typed resources are identical to their sources"

# What the files do not carry, the extracted map does.
map="$work/extracted/Stream.xml"
for element in SlotVramRequired SourceDataDescription Hash Crc '<Name>demo scripts</Name>'; do
  grep -q "$element" "$map" || fail "the extracted stream map lacks $element"
done
echo "the map keeps the memory figures, the sound's descriptor name, the script's name" \
  "and its hash words"

step "morvane c -o out/demo/again.sds out/demo/extracted/Stream.xml"
quiet c -o "$work/again.sds" "$work/extracted/Stream.xml"
same "$work/examples.sds" "$work/again.sds"
echo "again.sds is identical to examples.sds ($(size "$work/again.sds") bytes)"

step "morvane e -s, then c -s: the round trip through an sds dump"
quiet e -s -o "$work/examples.dump" "$work/examples.sds"
quiet c -s -o "$work/from-dump.sds" "$work/examples.dump"
same "$work/examples.sds" "$work/from-dump.sds"
echo "examples.dump holds $(size "$work/examples.dump") bytes;" \
  "from-dump.sds is identical to examples.sds"

step "Done: every byte survived both round trips (files in out/demo/)"
