#!/usr/bin/env bash
# Runs every fuzz target for a bounded time.
# Usage: scripts/fuzz.sh [seconds per target]   (default: $FUZZ_SECONDS or 180)
# Each target spends most of its time on inputs of up to 64 KiB and a share
# (FUZZ_LARGE_SHARE percent, default 30) on inputs of up to 1 MiB, so that
# faults that need size (deep nesting, long texts, wide descriptors) are
# within reach. The targets that parse XML get a dictionary of its tokens.
# New inputs go to the build folder's working corpus; the corpora and
# regressions kept in fuzz/ are read, never written. A crash stops the run
# with a failure and leaves the input, and a minimised copy of it (.min),
# in <build>/artifacts/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-${FUZZ_SECONDS:-180}}
large_share=${FUZZ_LARGE_SHARE:-30}
build=${FUZZ_BUILD:-build-fuzz}
# Absolute paths, so that the folders stay the same whatever folder the
# fuzzing process starts in.
case "$build" in /*) ;; *) build="$(pwd)/$build" ;; esac
corpora="$(pwd)/fuzz"
targets=${FUZZ_TARGETS:-list extract create_map create_dump xml_read image_decode view xml_diff_map xml_diff_descriptor}
large_seconds=$((seconds * large_share / 100))
small_seconds=$((seconds - large_seconds))

if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMORVANE_FUZZ=ON -DMORVANE_TESTS=OFF >/dev/null
fi
cmake --build "$build"

# The XML token dictionary, for the targets whose input is or holds XML:
# archives end with a descriptor, stream maps are XML.
dictionary_for() {
  case "$1" in
    list | extract | view | create_map | xml_*) echo "-dict=$corpora/xml.dict" ;;
  esac
}

# fuzz_for TARGET SECONDS MAX_LEN LEN_CONTROL: one libFuzzer run, appended
# to the log. A LEN_CONTROL of 0 lets inputs grow to MAX_LEN at once instead
# of slowly from the corpus's sizes.
fuzz_for() {
  local target=$1 time=$2 max_len=$3 len_control=$4
  [ "$time" -gt 0 ] || return 0
  echo "-- $target: ${time}s with inputs up to $max_len bytes" >>"$log"
  # shellcheck disable=SC2046
  "$build/${target}_fuzzer" -max_total_time="$time" -timeout=10 -rss_limit_mb=2048 \
    -max_len="$max_len" -len_control="$len_control" $(dictionary_for "$target") \
    -print_final_stats=1 \
    -artifact_prefix="$artifacts/" \
    "$work" "$corpora/corpus/$target" "$corpora/regressions/$target" >>"$log" 2>&1
}

for target in $targets; do
  work="$build/corpus/$target"
  artifacts="$build/artifacts/$target"
  mkdir -p "$work" "$artifacts"
  echo "== fuzzing $target for ${seconds}s (${large_seconds}s of them with inputs up to 1 MiB)"
  log="$build/$target.log"
  : >"$log"
  status=0
  fuzz_for "$target" "$small_seconds" 65536 100 || status=$?
  if [ "$status" -eq 0 ]; then fuzz_for "$target" "$large_seconds" 1048576 0 || status=$?; fi
  grep -E "^(--|stat::|#[0-9]+[[:space:]]+DONE)|ERROR|SUMMARY|artifact" "$log" || true
  if [ "$status" -ne 0 ]; then
    # Shrink each input that failed, for fuzz/regressions/<target>/.
    for crash in "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-*; do
      [ -f "$crash" ] || continue
      case "$crash" in *.min) continue ;; esac
      "$build/${target}_fuzzer" -minimize_crash=1 -runs=20000 -timeout=10 \
        -exact_artifact_path="$crash.min" "$crash" >>"$log.minimize" 2>&1 || true
    done
    echo "fuzz target $target failed; inputs in $artifacts (minimised as *.min):" >&2
    ls "$artifacts" >&2
    echo "fix the fault, then add the .min input to fuzz/regressions/$target/" >&2
    exit 1
  fi
done
