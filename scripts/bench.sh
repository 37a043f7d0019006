#!/usr/bin/env bash
# Times morvane's operations on a generated workload next to the zlib and
# libdeflate reference in bench/, and prints the medians, the ratio of each
# operation to its reference counterpart and the peak resident memory of
# every run.
#
# Usage: scripts/bench.sh   (make bench also installs /usr/bin/time first)
#   BENCH_MEGABYTES  size of the workload (default 256)
#   BENCH_RUNS       runs of every operation (default 3)
#   BENCH_BUILD      build folder (default build-bench); data stays in it
#   BENCH_CPU        the processor that the one-core runs are pinned to (default 0)
#   BENCH_SMALL      resources of the workload of small resources (default 100000)
#
# Every operation runs once per round, and the rounds repeat, so that a
# burst of load from elsewhere spreads over all operations instead of
# spoiling one. Wall time and peak memory come from /usr/bin/time -v.
set -euo pipefail
cd "$(dirname "$0")/.."

megabytes=${BENCH_MEGABYTES:-256}
runs=${BENCH_RUNS:-3}
build=${BENCH_BUILD:-build-bench}
cpu=${BENCH_CPU:-0}
small_count=${BENCH_SMALL:-100000}

if [ ! -x /usr/bin/time ]; then
  echo "bench: /usr/bin/time is missing; run: scripts/setup.sh time" >&2
  exit 1
fi

if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVANE_TESTS=OFF \
    -DMORVANE_BENCH=ON >/dev/null
fi
cmake --build "$build" --target morvane make_workload reference

build=$(cd "$build" && pwd)
morvane=$build/morvane
reference=$build/bench/reference
data=$build/bench-data
work=$data/workload-$megabytes
out=$data/out
logs=$out/logs
cores=$(nproc)

# The workload is made again only when its size or its generator changed.
stamp="$megabytes $(md5sum bench/make_workload.cpp | cut -d' ' -f1)"
if [ "$(cat "$work/.stamp" 2>/dev/null)" != "$stamp" ]; then
  rm -rf "$work"
  "$build/bench/make_workload" --megabytes "$megabytes" "$work"
  echo "$stamp" >"$work/.stamp"
fi
rm -rf "$out"
mkdir -p "$logs"

archive=$out/archive.sds
results=$out/results

seconds() {  # h:mm:ss.ss or m:ss.ss -> seconds
  awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; printf "%.2f", s }' <<<"$1"
}

# measure NAME RUN COMMAND...: one timed run, appended to $results.
measure() {
  local name=$1 run=$2
  shift 2
  local log=$logs/$name.$run
  local status=0
  /usr/bin/time -v -o "$log.time" "$@" >"$log.out" 2>&1 || status=$?
  # Exit status 1: the run went to its end but left something out, which
  # its messages (listed at the end) tell; it is timed like any other.
  if [ "$status" -ne 0 ] && [ "$status" -ne 1 ]; then
    echo "bench: $name failed in run $run (exit status $status); see $log.out" >&2
    return 0
  fi
  local wall user sys rss
  wall=$(seconds "$(awk '/Elapsed \(wall clock\)/ { print $NF }' "$log.time")")
  user=$(sed -n 's/.*User time (seconds): //p' "$log.time")
  sys=$(sed -n 's/.*System time (seconds): //p' "$log.time")
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log.time")
  echo "$name $wall $(awk "BEGIN { printf \"%.2f\", $user + $sys }") $rss" >>"$results"
}

# median NAME FIELD: the median of one column of an operation's runs.
median() {
  awk -v name="$1" -v field="$2" '$1 == name { print $field }' "$results" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2];
                             else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# u on the archive: the generic resource nearest 1 MiB in the middle of
# the map, replaced by bytes of the same size and by 100 KiB more, one
# resource added and one removed.
pick_middle() {
  python3 - "$work/Stream.xml" <<'PY'
import os, re, sys
text = open(sys.argv[1], encoding="utf-8", errors="replace").read()
folder = os.path.dirname(sys.argv[1])
records = re.findall(r"<Resource>(.*?)</Resource>", text, re.S)
typed = {"Texture", "Mipmap", "Sound", "AudioSectors", "MemFile", "Script"}
best = None
for i, record in enumerate(records):
    kind = re.search(r"<Type>(.*?)</Type>", record)
    path = re.search(r"<Path>(.*?)</Path>", record)
    if not kind or not path or kind.group(1) in typed:
        continue
    try:
        size = os.path.getsize(os.path.join(folder, path.group(1).replace("\\", "/")))
    except OSError:
        continue
    score = abs(size - (1 << 20)) + abs(i - len(records) // 2) * 64
    if best is None or score < best[0]:
        best = (score, i, size)
print(best[1], best[2], len(records))
PY
}
read -r u_index u_size u_count < <(pick_middle)
head -c "$u_size" /dev/urandom >"$out/u-same.bin"
head -c $((u_size + 102400)) /dev/urandom >"$out/u-larger.bin"

# c -u: the archive extracted once, one byte in the middle of the same
# resource changed, and the folder created again over the archive; the
# expected dump is that of a plain c of the changed folder.
prepare_c_u() {
  rm -rf "$out/cu"
  "$morvane" e -o "$out/cu" "$archive" >"$logs/cu-extract.out" 2>&1 || true
  python3 - "$out/cu/Stream.xml" "$u_index" <<'PY'
import os, re, sys
text = open(sys.argv[1], encoding="utf-8", errors="replace").read()
record = re.findall(r"<Resource>(.*?)</Resource>", text, re.S)[int(sys.argv[2])]
path = os.path.join(os.path.dirname(sys.argv[1]),
                    re.search(r"<Path>(.*?)</Path>", record).group(1).replace("\\", "/"))
with open(path, "r+b") as f:
    f.seek(os.path.getsize(path) // 2)
    byte = f.read(1)
    f.seek(-1, 1)
    f.write(bytes([byte[0] ^ 0x5A]))
PY
  "$morvane" c -o "$out/cu-expected.sds" "$out/cu/Stream.xml" >"$logs/cu-expected.out" 2>&1 || true
  "$morvane" e -s -o "$out/cu-expected.dump" "$out/cu-expected.sds" >"$logs/cu-expected-dump.out" 2>&1 || true
}

for run in $(seq 1 "$runs"); do
  echo "== round $run of $runs"
  rm -f "$out/archive-one.sds"
  measure c-one-core "$run" taskset -c "$cpu" "$morvane" c -o "$out/archive-one.sds" "$work/Stream.xml"
  rm -f "$out/archive-cores.sds"
  measure c-all-cores "$run" "$morvane" c -o "$out/archive-cores.sds" "$work/Stream.xml"
  if [ ! -f "$archive" ]; then
    if [ ! -s "$out/archive-one.sds" ]; then
      echo "bench: morvane c made no archive; see $logs/c-one-core.$run.out" >&2
      exit 1
    fi
    cp "$out/archive-one.sds" "$archive"
    # The reference deflates the very bytes of the archive's data stream.
    "$reference" inflate "$archive" "$out/plain.bin" >"$logs/plain.out"
  fi
  measure ref-deflate-one "$run" taskset -c "$cpu" "$reference" deflate --threads 1 \
    "$out/plain.bin" "$out/ref-one.chunks"
  measure ref-deflate-cores "$run" "$reference" deflate --threads 0 \
    "$out/plain.bin" "$out/ref-cores.chunks"
  rm -f "$out/archive-z9.sds"
  measure c-z9-one-core "$run" taskset -c "$cpu" "$morvane" c -z 9 -o "$out/archive-z9.sds" \
    "$work/Stream.xml"
  measure ref-libdeflate9-one "$run" taskset -c "$cpu" "$reference" deflate --threads 1 \
    --libdeflate 9 "$out/plain.bin" "$out/ref-libdeflate9.chunks"
  rm -rf "$out/extract"
  measure e-one-core "$run" taskset -c "$cpu" "$morvane" e -o "$out/extract" "$archive"
  rm -rf "$out/extract"
  measure e "$run" "$morvane" e -o "$out/extract" "$archive"
  measure ref-inflate "$run" "$reference" inflate "$archive" "$out/ref-inflated.bin"
  measure ref-libdeflate-inflate "$run" "$reference" inflate --libdeflate "$archive" \
    "$out/ref-libdeflate-inflated.bin"
  measure l-quiet "$run" "$morvane" l -l "$archive"
  measure l "$run" "$morvane" l "$archive"
  measure l-json "$run" "$morvane" l -j "$archive"
  measure ref-walk "$run" "$reference" walk "$archive"
  measure ref-libdeflate-walk "$run" "$reference" walk --libdeflate "$archive"
  rm -f "$out/archive.dump"
  measure e-dump "$run" "$morvane" e -s -o "$out/archive.dump" "$archive"
  rm -f "$out/archive-dump.sds"
  measure c-dump "$run" "$morvane" c -s -o "$out/archive-dump.sds" "$out/archive.dump"
  measure u-w-same "$run" "$morvane" u -r -w "#$u_index" "$out/u-same.bin" -o "$out/u-w-same.sds" \
    "$archive"
  measure u-w-larger "$run" "$morvane" u -r -w "#$u_index" "$out/u-larger.bin" \
    -o "$out/u-w-larger.sds" "$archive"
  measure u-a "$run" "$morvane" u -a XML /bench/added.xml "$out/u-same.bin" -o "$out/u-a.sds" \
    "$archive"
  measure u-d "$run" "$morvane" u -d "#$u_index" -o "$out/u-d.sds" "$archive"
  measure t "$run" "$morvane" t -q "$archive"
  # Two archives that differ in one resource of the same size.
  measure d "$run" "$morvane" d "$archive" "$out/u-w-same.sds"
  [ -d "$out/cu" ] || prepare_c_u
  rm -f "$out/c-u.sds"
  measure c-u "$run" "$morvane" c -u "$archive" -o "$out/c-u.sds" "$out/cu/Stream.xml"
done

mib() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1048576 }'; }
size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }
descriptor_size=$(($(size_of "$archive") - $(od -An -t u4 -j 24 -N 4 "$archive" | tr -d ' ')))
map_size=$(size_of "$work/Stream.xml")
extracted_map_size=$(size_of "$out/extract/Stream.xml")

# The memory target: 16 MiB plus the text of the stream map or descriptor
# that the operation holds as a document.
limit() { mib $((16 * 1048576 + $1)); }

echo
echo "== morvane against the zlib reference: workload of $(du -sm "$work" | cut -f1) MiB" \
  "in $(grep -c '<Resource>' "$work/Stream.xml") stream map records, $runs runs, nproc $cores"
grep -h '^walk' "$logs"/ref-walk.1.out | sed 's/^/   archive /' || true
printf '\n%-22s %8s %8s  %-9s %s\n' "operation" "wall s" "cpu s" "limit MiB" "peak RSS MiB of each run"
row() {  # row NAME LABEL LIMIT
  local rss
  rss=$(awk -v name="$1" '$1 == name { printf "%.1f ", $4 / 1024 }' "$results")
  printf '%-22s %8s %8s  %-9s %s\n' "$2" "$(median "$1" 2)" "$(median "$1" 3)" "$3" "$rss"
}
row c-one-core "c (taskset -c $cpu)" "$(limit "$map_size")"
row c-all-cores "c (all cores)" "$(limit "$map_size")"
row c-z9-one-core "c -z 9 (taskset -c $cpu)" "$(limit "$map_size")"
row e-one-core "e (taskset -c $cpu)" "$(limit "$extracted_map_size")"
row e "e" "$(limit "$extracted_map_size")"
row l-quiet "l -l" "$(limit "$descriptor_size")"
row l "l" "$(limit "$descriptor_size")"
row l-json "l -j" "$(limit "$descriptor_size")"
row e-dump "e -s" "$(limit "$descriptor_size")"
row c-dump "c -s" "$(limit "$descriptor_size")"
row u-w-same "u -w same size" "$(limit "$descriptor_size")"
row u-w-larger "u -w 100 KiB larger" "$(limit "$descriptor_size")"
row u-a "u -a" "$(limit "$descriptor_size")"
row u-d "u -d" "$(limit "$descriptor_size")"
row c-u "c -u one file changed" "$(limit "$map_size")"
row t "t -q" "$(limit "$descriptor_size")"
row d "d (one resource changed)" "$(limit $((2 * descriptor_size)))"
row ref-deflate-one "ref deflate 1 thread" "-"
row ref-deflate-cores "ref deflate all cores" "-"
row ref-libdeflate9-one "ref libdeflate 9 1 thread" "-"
row ref-inflate "ref inflate" "-"
row ref-libdeflate-inflate "ref libdeflate inflate" "-"
row ref-walk "ref walk" "-"
row ref-libdeflate-walk "ref libdeflate walk" "-"

# ratio A B TARGET: the wall and cpu medians of A over those of B.
ratio() {
  awk -v a="$(median "$1" 2)" -v b="$(median "$2" 2)" -v ca="$(median "$1" 3)" \
    -v cb="$(median "$2" 3)" -v t="$3" 'BEGIN {
      if (a == "-" || b == "-" || b == 0) { print "  n/a"; exit }
      r = a / b; printf "%5.2f (cpu %.2f)  target <= %s  %s\n", r, (cb > 0 ? ca / cb : 0), t,
                        (r <= t ? "met" : "missed") }'
}
speedup() {
  awk -v one="$(median "$1" 2)" -v all="$(median "$2" 2)" -v t="$3" 'BEGIN {
      if (one == "-" || all == "-" || all == 0) { print "  n/a"; exit }
      s = one / all; printf "%5.2f  target >= %.2f  %s\n", s, t, (s >= t ? "met" : "missed") }'
}
target_speedup=$(awk -v n="$cores" 'BEGIN { printf "%.2f", 0.75 * n }')
echo
echo "ratios of wall-time medians"
printf '  %-44s %s\n' "c 1 core / ref deflate 1 thread" "$(ratio c-one-core ref-deflate-one 1.05)"
printf '  %-44s %s\n' "c -z 9 1 core / ref deflate 1 thread" "$(ratio c-z9-one-core ref-deflate-one 0.45)"
printf '  %-44s %s\n' "c -z 9 1 core / ref libdeflate 9 1 thread" \
  "$(ratio c-z9-one-core ref-libdeflate9-one 1.05)"
printf '  %-44s %s\n' "e 1 core / ref inflate" "$(ratio e-one-core ref-inflate 0.7)"
printf '  %-44s %s\n' "e / ref inflate" "$(ratio e ref-inflate 0.5)"
printf '  %-44s %s\n' "e 1 core / ref libdeflate inflate" \
  "$(ratio e-one-core ref-libdeflate-inflate 1.15)"
printf '  %-44s %s\n' "l -l / ref walk" "$(ratio l-quiet ref-walk 0.7)"
printf '  %-44s %s\n' "t / ref inflate" "$(ratio t ref-inflate 0.5)"
printf '  %-44s %s\n' "d / t, two archives against one" "$(ratio d t 2.0)"
printf '  %-44s %s\n' "l -l / ref libdeflate walk" "$(ratio l-quiet ref-libdeflate-walk 1.2)"
for name in u-w-same u-w-larger u-a u-d; do
  printf '  %-44s %s\n' "$name / c 1 core" "$(ratio "$name" c-one-core 0.1)"
done
printf '  %-44s %s\n' "c -u / c 1 core" "$(ratio c-u c-one-core 0.2)"
printf '  %-44s %s\n' "c speed-up, all cores over 1 core" \
  "$(speedup c-one-core c-all-cores "$target_speedup")"
printf '  %-44s %s\n' "ref deflate speed-up, all cores over 1" \
  "$(speedup ref-deflate-one ref-deflate-cores "$target_speedup")"

same() { cmp -s "$1" "$2" && echo "identical" || echo "DIFFERENT"; }
chunk_bytes=$(size_of "$out/ref-one.chunks")
block_table=$(od -An -t u4 -j 20 -N 4 "$archive" | tr -d ' ')
echo
echo "checks"
echo "  archive of c on 1 core and on all cores:    $(same "$out/archive-one.sds" "$out/archive-cores.sds")"
dump_note=
if ! cmp -s "$out/archive-dump.sds" "$archive" && grep -q 'Ingoring' "$logs/c-one-core.1.out"; then
  dump_note=" (c left out records below, whose types stay in its type table)"
fi
echo "  archive of c -s from the dump and of c:     $(same "$out/archive-dump.sds" "$archive")$dump_note"
echo "  reference chunks and the archive's chunks:  $(cmp -s -n "$chunk_bytes" "$out/ref-one.chunks" \
  <(tail -c +$((block_table + 1)) "$archive") && echo identical || echo DIFFERENT)"
echo "  reference chunks on 1 and on all threads:   $(same "$out/ref-one.chunks" "$out/ref-cores.chunks")"
echo "  archive of c -z 9 against that of c:        $(awk -v z="$(size_of "$out/archive-z9.sds")" \
  -v d="$(size_of "$archive")" 'BEGIN { printf "%+.2f %% (target within 1 %%)", (d > 0 ? (z / d - 1) * 100 : 0) }')"
"$morvane" u -d "#$u_count" -o "$out/u-a-d.sds" "$out/u-a.sds" >"$logs/u-a-d.out" 2>&1 || true
"$morvane" e -s -o "$out/u-a-d.dump" "$out/u-a-d.sds" >"$logs/u-a-d-dump.out" 2>&1 || true
echo "  dump after u -a and u -d of the added one:  $(same "$out/u-a-d.dump" "$out/archive.dump")"
"$morvane" e -s -o "$out/u-w-same.dump" "$out/u-w-same.sds" >"$logs/u-w-dump.out" 2>&1 || true
"$morvane" e -s -o "$out/c-u.dump" "$out/c-u.sds" >"$logs/c-u-dump.out" 2>&1 || true
echo "  dump after c -u against that of a plain c: $(same "$out/c-u.dump" "$out/cu-expected.dump")"
echo "  dump after u -w against the archive's:      $(awk -v a="$(size_of "$out/u-w-same.dump")" \
  -v b="$(size_of "$out/archive.dump")" 'BEGIN { print (a == b ? "same size" : "DIFFERENT SIZE") }')"
# What morvane could not do, its messages tell (and its exit status is then
# not 0).
for name in c-one-core e e-dump c-dump; do
  messages=$(grep -v -e '^Morvane v' -e '^$' "$logs/$name.1.out" | sed 's/"[^"]*"/"..."/g' |
    sort | uniq -c | sort -rn | head -5 || true)
  [ -z "$messages" ] || printf '  messages of %s (run 1, by count):\n%s\n' "$name" "$messages"
done

# The workload of many small resources of four kinds: what its descriptor
# and stream map cost, in time and memory, is what counts here.
small=$data/small-$small_count
small_stamp="$small_count $(md5sum bench/make_workload.cpp | cut -d' ' -f1)"
if [ "$(cat "$small/.stamp" 2>/dev/null)" != "$small_stamp" ]; then
  rm -rf "$small"
  "$build/bench/make_workload" --small "$small_count" "$small" >/dev/null
  echo "$small_stamp" >"$small/.stamp"
fi
small_archive=$out/small.sds
for run in $(seq 1 "$runs"); do
  echo "== small resources: round $run of $runs"
  rm -f "$small_archive"
  measure small-c "$run" "$morvane" c -o "$small_archive" "$small/Stream.xml"
  measure small-l "$run" "$morvane" l "$small_archive"
  measure small-l-quiet "$run" "$morvane" l -q "$small_archive"
  measure small-l-json "$run" "$morvane" l -j "$small_archive"
  rm -rf "$out/small-extract"
  measure small-e "$run" "$morvane" e -o "$out/small-extract" "$small_archive"
done
echo
echo "== $small_count small resources of four kinds ($(mib "$(size_of "$small/Stream.xml")") MiB" \
  "of stream map)"
printf '%-22s %8s %8s  %-9s %s\n' "operation" "wall s" "cpu s" "limit MiB" "peak RSS MiB of each run"
row small-c "c" "100"
row small-l "l" "100"
row small-l-quiet "l -q" "-"
row small-l-json "l -j" "100"
row small-e "e" "100"

# The page of v, in the browser the tests drive: on the archive of small
# resources, on one large texture it makes, a search through the mixed
# archive, and the editing of the mixed archive.
echo
if command -v node >/dev/null && [ -d tests/browser/node_modules/playwright-core ] &&
  { [ -n "${MORVANE_CHROMIUM:-}" ] || command -v chromium >/dev/null; }; then
  node bench/view_bench.mjs "$morvane" "$small_archive" "$archive" "$runs" "$out/view"
  # Its editing: a save against c of the same archive on one processor,
  # and the memory of a large upload.
  node bench/edit_bench.mjs "$morvane" "$archive" "$work/Stream.xml" "$(median c-one-core 2)" \
    "$runs" "$out/edit"
else
  echo "v: not measured (node, chromium or playwright-core is missing: scripts/setup.sh)"
fi
