#!/usr/bin/env bash
# Checks a Windows zip of `make package-windows`: exactly morvane.exe, the
# README, Morvane's licence, the licence texts of what is linked in and the
# manual page as text, at its top, the documents of docs/ and the example
# archive; a
# Windows program of the zip's word size that imports nothing but the
# system's own DLLs; texts with Windows line ends.
# Usage: scripts/check-windows-package.sh path/to/morvane-<version>-win64.zip
set -euo pipefail

zip=$1
fail() {
  echo "check-windows-package: $zip: $*" >&2
  exit 1
}
[ -f "$zip" ] || fail "no such file"

# docs/ as the source tree holds it, beside the program.
root=$(cd "$(dirname "$0")/.." && pwd)
documents=$(cd "$root" && ls docs/*.md docs/*.png)
expected=$(printf '%s\n' LICENCES.txt LICENSE.txt README.md examples/demo.sds morvane.exe morvane.txt \
  $documents | LC_ALL=C sort)
# The folders' own entries aside, where the zip has them.
listed=$(unzip -Z1 "$zip" | grep -v '/$' | LC_ALL=C sort)
[ "$listed" = "$expected" ] || fail "holds"$'\n'"$listed"$'\n'"instead of"$'\n'"$expected"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"

case "$zip" in
  *-win64.zip) format=pei-x86-64 objdump=x86_64-w64-mingw32-objdump ;;
  *-win32.zip) format=pei-i386 objdump=i686-w64-mingw32-objdump ;;
  *) fail "neither -win64.zip nor -win32.zip" ;;
esac
"$objdump" -f "$work/morvane.exe" | grep -q "file format $format" || fail "morvane.exe is no $format program"
# The DLLs every Windows has; a static build imports nothing else.
dlls=$("$objdump" -p "$work/morvane.exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
for dll in $dlls; do
  case "$dll" in
    kernel32.dll | msvcrt.dll | shell32.dll | user32.dll | advapi32.dll | ws2_32.dll | bcrypt.dll) ;;
    *) fail "morvane.exe needs $dll" ;;
  esac
done

for text in README.md LICENSE.txt LICENCES.txt morvane.txt $(cd "$root" && ls docs/*.md); do
  [ -s "$work/$text" ] || fail "$text is empty"
  grep -q $'\r$' "$work/$text" || fail "$text has no Windows line ends"
done
cmp -s "$root/examples/demo.sds" "$work/examples/demo.sds" || fail "examples/demo.sds is not the example archive"
grep -q "morvane" "$work/morvane.txt" || fail "morvane.txt is no manual page of morvane"
if grep -q $'\b' "$work/morvane.txt"; then fail "morvane.txt holds overstrikes"; fi
grep -q "^MIT License" "$work/LICENSE.txt" || fail "LICENSE.txt is no MIT licence"
grep -q "Copyright (c) 2026 the Morvane authors" "$work/LICENSE.txt" ||
  fail "LICENSE.txt names no Morvane authors"
grep -q "zlib" "$work/LICENCES.txt" || fail "LICENCES.txt lacks zlib's licence"
grep -qi "pugixml" "$work/LICENCES.txt" || fail "LICENCES.txt lacks pugixml's licence"
grep -q "libdeflate" "$work/LICENCES.txt" || fail "LICENCES.txt lacks libdeflate's licence"

echo "check-windows-package: $zip holds $(echo $listed | tr '\n' ' ')as it should"
