#!/usr/bin/env bash
# Measures what morvane costs where the input is large in a way its bytes
# are not: one very long name, a great many resources, a great many edits.
# Memory should stay within twice what the input holds, and time grow with
# the input alone, not with names times resources.
#
# Usage: scripts/bench_sizes.sh   (make bench runs it after scripts/bench.sh)
#   BENCH_BUILD       build folder (default build-bench); data stays in it
#   BENCH_LONG_NAME   MiB of the long name (default 200)
#   BENCH_MANY        resources of the many-resources workload (default 250000)
#   BENCH_NAMES       names given to one u -d (default 20000)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BENCH_BUILD:-build-bench}
long_mib=${BENCH_LONG_NAME:-200}
many=${BENCH_MANY:-250000}
names=${BENCH_NAMES:-20000}

if [ ! -x /usr/bin/time ]; then
  echo "bench: /usr/bin/time is missing; run: scripts/setup.sh time" >&2
  exit 1
fi
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVANE_TESTS=OFF \
    -DMORVANE_BENCH=ON >/dev/null
fi
cmake --build "$build" --target morvane make_workload >/dev/null

build=$(cd "$build" && pwd)
morvane=$build/morvane
data=$build/bench-data
out=$data/sizes-out
logs=$out/logs
rm -rf "$out"
mkdir -p "$logs"
results=$out/results

# workload NAME ARGS...: made again only when its arguments or its
# generator changed.
workload() {
  local folder=$data/$1
  shift
  local stamp
  stamp="$* $(md5sum bench/make_workload.cpp | cut -d' ' -f1)"
  if [ "$(cat "$folder/.stamp" 2>/dev/null)" != "$stamp" ]; then
    rm -rf "$folder"
    "$build/bench/make_workload" "$@" "$folder" >/dev/null
    echo "$stamp" >"$folder/.stamp"
  fi
}

# measure NAME COMMAND...: one run; its wall time and peak RSS go to $results.
measure() {
  local name=$1
  shift
  local log=$logs/$name
  local status=0
  /usr/bin/time -v -o "$log.time" "$@" >"$log.out" 2>&1 || status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne 1 ]; then
    echo "bench: $name failed (exit status $status); see $log.out" >&2
  fi
  local wall rss
  wall=$(awk '/Elapsed \(wall clock\)/ { n = split($NF, p, ":"); s = 0;
              for (i = 1; i <= n; i++) s = s * 60 + p[i]; printf "%.2f", s }' "$log.time")
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log.time")
  echo "$name $wall $rss $status" >>"$results"
}

size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }

# One long name: in a stream map read by c and c -u, in a descriptor read
# by e and u.
workload "long-$long_mib" --long-name "$long_mib"
long=$data/long-$long_mib
measure long-c "$morvane" c -o "$out/long.sds" "$long/Stream.xml"
measure long-c-u "$morvane" c -u "$out/long.sds" -o "$out/long-cu.sds" "$long/Stream.xml"
measure long-e "$morvane" e -o "$out/long-extract" "$out/long.sds"
rm -rf "$out/long-extract"
measure long-u-d "$morvane" u -d /sds/long/first -o "$out/long-u.sds" "$out/long.sds"
long_input=$(size_of "$long/Stream.xml")

# Many small resources.
workload "many-$many" --small "$many"
small=$data/many-$many
measure many-c "$morvane" c -o "$out/many.sds" "$small/Stream.xml"
measure many-e "$morvane" e -o "$out/many-extract" "$out/many.sds"
rm -rf "$out/many-extract"
measure many-u-d "$morvane" u -d "#1" -o "$out/many-u-d.sds" "$out/many.sds"
head -c 1000 /dev/urandom >"$out/edit.bin"
measure many-u-w-a "$morvane" u -r -w "#0" "$out/edit.bin" -a Table /sds/bench/added \
  "$out/edit.bin" -o "$out/many-u-w-a.sds" "$out/many.sds"

# One u with many -d names against one with a single name; the names are
# those of the tables, every fourth resource.
edits=()
for ((i = 0; i < names; ++i)); do
  edits+=(-d "$(printf '/sds/city/table_%04d' $((i * 4)))")
done
measure many-u-d-one "$morvane" u -d /sds/city/table_0000 -o "$out/many-u-one.sds" "$out/many.sds"
measure many-u-d-names "$morvane" u "${edits[@]}" -o "$out/many-u-names.sds" "$out/many.sds"

mib() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1048576 }'; }
field() { awk -v name="$1" -v f="$2" '$1 == name { print $f }' "$results"; }
row() {  # row NAME LABEL LIMIT_MIB
  printf '%-30s %8s %10s %10s %6s\n' "$2" "$(field "$1" 2)" \
    "$(awk -v k="$(field "$1" 3)" 'BEGIN { printf "%.1f", k / 1024 }')" "$3" "$(field "$1" 4)"
}
echo
echo "== sizes: a name of $long_mib MiB ($(mib "$long_input") MiB of stream map)," \
  "$many small resources, u with $names names"
printf '%-30s %8s %10s %10s %6s\n' "operation" "wall s" "peak MiB" "limit MiB" "status"
# The bound of a long name: twice what the input holds (the map, the
# archive, or both for c -u).
twice() { awk -v b="$1" 'BEGIN { printf "%.0f", 2 * b / 1048576 }'; }
long_archive=$(size_of "$out/long.sds")
row long-c "c, long name" "$(twice "$long_input")"
row long-c-u "c -u, long name" "$(twice $((long_input + long_archive)))"
row long-e "e, long name" "$(twice "$long_archive")"
row long-u-d "u -d, long name" "$(twice "$long_archive")"
row many-c "c, $many resources" "-"
row many-e "e, $many resources" 150
row many-u-d "u -d, $many resources" 150
row many-u-w-a "u -w -a, $many resources" 150
row many-u-d-one "u -d, 1 name" "-"
row many-u-d-names "u -d, $names names" "-"
awk -v one="$(field many-u-d-one 2)" -v all="$(field many-u-d-names 2)" 'BEGIN {
  r = (one > 0 ? all / one : 0)
  printf "u with %s names / u with 1: %.2f  target <= 2  %s\n", "'"$names"'", r,
         (r <= 2 ? "met" : "missed") }'
