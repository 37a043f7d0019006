#!/usr/bin/env bash
# Checks the layering of src/ (see docs/architecture.md):
#  1. every #include "folder/..." runs downward: a layer includes only its
#     own folder and the layers below it;
#  2. the listing reaches nothing of extraction or creation (nor the archive
#     writer and the replacement file), also through
#     the headers it includes;
#  3. no operating-system header or call outside src/platform in the
#     product code, its unit tests, the end-to-end tests and the fuzz
#     targets; tests/support is the tests' own platform layer;
#  4. the archive and chunk code (src/archive) prints nothing: it returns
#     a Status, or tells a FaultListener, and the operation prints;
#  5. no product code below src/cli opens a file by its path other than
#     through the FileSystem it is handed: no reach for the system's file
#     system, no C or C++ library call that opens, renames or removes a
#     file; nor do the fuzz targets, which run in memory;
#  6. the HTTP library is included by src/view/http_server.cpp alone.
# Prints every breach and fails when there is one. Needs bash, grep, sed.
set -euo pipefail
cd "$(dirname "$0")/.."

# The layers from the bottom up; folders on one line share a rank and may
# not include each other.
layers=(
  "platform"
  "report format image"
  "settings paths replacement"
  "xml"
  "descriptor"
  "stream_map"
  "archive"
  "resource_io"
  "kinds"
  "list extract create update audit"
  "view"
  "cli"
)

declare -A rank
for i in "${!layers[@]}"; do
  for folder in ${layers[$i]}; do rank[$folder]=$i; done
done

failures=0
fail() {
  echo "check_layers: $*" >&2
  failures=$((failures + 1))
}

# 1. Includes run downward.
for folder in src/*/; do
  folder=${folder%/}
  name=${folder#src/}
  if [ -z "${rank[$name]+x}" ]; then
    fail "$folder is in no layer; add it to scripts/check_layers.sh and docs/architecture.md"
    continue
  fi
  while IFS=: read -r file line include; do
    target=$(sed -E 's/^#include "([^/"]+)\/.*/\1/' <<<"$include")
    [ "$target" = "$include" ] && continue  # no folder: not one of ours
    [ "$target" = "$name" ] && continue
    [ "$target" = "support" ] && [[ "$file" == *_test.cpp ]] && continue
    if [ -z "${rank[$target]+x}" ] || [ "${rank[$target]}" -ge "${rank[$name]}" ]; then
      fail "$file:$line: $name may not include $(sed -E 's/^#include "([^"]+)".*/\1/' <<<"$include")"
    fi
  done < <(grep -Hn '^#include "' "$folder"/*.h "$folder"/*.cpp 2>/dev/null || true)
done

# 2. The listing and the headers it reaches, followed through every
# include of ours.
creation_or_extraction='^(extract/|create/|update/|resource_io/(build_context|extraction_context|copy|output_names|file_record|standard_output|change_lock)\.h|stream_map/(stream_map|stream_map_reader)\.h|kinds/(kind_support|payload_head)\.h|archive/(archive_writer|chunk_writer|chunk_pipeline|chunk_sink)\.h|platform/replacement_file\.h|paths/)'
declare -A seen
queue=(src/list/*.h src/list/*.cpp)
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  [ -n "${seen[$file]+x}" ] && continue
  seen[$file]=1
  while read -r header; do
    if [[ "$header" =~ $creation_or_extraction ]]; then
      fail "$file: the listing reaches $header"
    elif [ -f "src/$header" ]; then
      queue+=("src/$header")
    fi
  done < <(sed -nE 's/^#include "([^"]+)".*/\1/p' "$file")
done

# 3. Operating-system headers and calls.
system_headers='^#include <(unistd|fcntl|signal|dirent|pwd|grp|dlfcn|pthread|sched|termios|spawn|poll|windows|io|direct|process|share)\.h>|^#include <sys/'
system_calls='(^|[^A-Za-z0-9_.>:])(fseeko|ftello|fileno|pread|pwrite|chdir|_chdir|getcwd|_getcwd|mkdir|_mkdir|rmdir|stat|lstat|fstat|fork|execl|execv|execvp|waitpid|wait|kill|mkdtemp|mkstemp|mkfifo|alarm|isatty|fsync|fdatasync|dup2|pipe|setrlimit|getrlimit|sched_getaffinity|sched_setaffinity|link|symlink|readlink|unlink|posix_openpt|raise|_exit|signal|sigaction) *\('
while IFS= read -r hit; do
  fail "$hit: operating-system header or call outside src/platform"
done < <(grep -rnE --include='*.h' --include='*.cpp' "$system_headers|$system_calls|__attribute__" \
           src tests fuzz 2>/dev/null |
         grep -vE '^(src/platform|tests/support)/' |
         grep -vE '^[^:]+:[0-9]+: *//' || true)

# 4. The archive and chunk code prints nothing: no Reporter, no C or C++
# output stream, no printing call (comment lines aside).
printing_headers='^#include (<(cstdio|stdio\.h|iostream|ostream|fstream)>|"report/)'
printing_calls='(^|[^A-Za-z0-9_.>:])(printf|fprintf|vprintf|vfprintf|dprintf|puts|fputs|putchar|fputc|putc|perror|fwrite|fflush) *\(|std::(cout|cerr|clog|printf|puts)|\bReporter\b'
while IFS= read -r hit; do
  fail "$hit: the archive and chunk code prints nothing; return a Status or tell the FaultListener"
done < <(grep -nHE "$printing_headers|$printing_calls" src/archive/*.h src/archive/*.cpp 2>/dev/null |
         grep -vE '^[^:]+_test\.cpp:' |
         grep -vE '^[^:]+:[0-9]+: *//' || true)

# 5. Files by path only through the FileSystem handed down.
static_files='#include (<(fstream|filesystem)>|"platform/system_file_system\.h")|SystemFileSystem *\(|std::(i|o)?fstream|std::filesystem|(^|[^A-Za-z0-9_.>:])(fopen|_wfopen|freopen|tmpfile|remove|rename|_wremove|_wrename) *\('
while IFS= read -r hit; do
  fail "$hit: a file opened by its path; use the FileSystem the code is handed"
done < <(grep -rnE --include='*.h' --include='*.cpp' "$static_files" src 2>/dev/null |
         grep -vE '^src/(platform|cli)/' |
         grep -vE '^[^:]+_test\.cpp:' |
         grep -vE '^[^:]+:[0-9]+: *//' || true)
# The fuzz targets and their support; standard output goes to the null
# device, which is no file of theirs.
while IFS= read -r hit; do
  fail "$hit: a fuzz target touches a real file; hand the operations the file system in memory"
done < <(grep -nHE "$static_files" fuzz/*_fuzzer.cpp fuzz/fuzz_support.* 2>/dev/null |
         grep -vE 'freopen\(kNullDevice' |
         grep -vE '^[^:]+:[0-9]+: *//' || true)

# 6. The HTTP library is known to one file of the view layer alone, which
# hands requests on as plain values.
while IFS= read -r hit; do
  fail "$hit: only src/view/http_server.cpp includes the HTTP library"
done < <(grep -rnE --include='*.h' --include='*.cpp' '^#include [<"]httplib\.h[>"]' src tests fuzz 2>/dev/null |
         grep -vE '^src/view/http_server\.cpp:' || true)

if [ "$failures" -gt 0 ]; then
  echo "check_layers: $failures breach(es)" >&2
  exit 1
fi
echo "check_layers: includes run downward; no system calls outside src/platform;" \
  "src/archive prints nothing; files only through the FileSystem handed down;" \
  "the HTTP library in one file"
