#!/usr/bin/env bash
# Runs every fuzz target for a bounded time.
# Usage: scripts/fuzz.sh [seconds per target]   (default: $FUZZ_SECONDS or 180)
# New inputs go to the build folder's working corpus; the corpora and
# regressions kept in fuzz/ are read, never written. A crash stops the run
# with a failure and leaves the input, and a minimised copy of it (.min),
# in <build>/artifacts/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-${FUZZ_SECONDS:-180}}
build=${FUZZ_BUILD:-build-fuzz}
# Absolute paths, so that the folders stay the same whatever folder the
# fuzzing process starts in.
case "$build" in /*) ;; *) build="$(pwd)/$build" ;; esac
corpora="$(pwd)/fuzz"
targets=${FUZZ_TARGETS:-list extract create_map create_dump xml_shape}

if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMORVANE_FUZZ=ON -DMORVANE_TESTS=OFF >/dev/null
fi
cmake --build "$build"

for target in $targets; do
  work="$build/corpus/$target"
  artifacts="$build/artifacts/$target"
  mkdir -p "$work" "$artifacts"
  echo "== fuzzing $target for ${seconds}s"
  log="$build/$target.log"
  status=0
  "$build/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$artifacts/" \
    "$work" "$corpora/corpus/$target" "$corpora/regressions/$target" >"$log" 2>&1 || status=$?
  grep -E "^(stat::|#[0-9]+[[:space:]]+DONE)|ERROR|SUMMARY|artifact" "$log" || true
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
