#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the Windows package: two fresh Windows builds of this commit give
# byte-identical zips; the zip holds the four programs, the README, the
# licence and the manual pages as text; each program imports only DLLs of
# Windows itself.
set -euo pipefail
cd "$(dirname "$0")/.."
# Built as the README says, with nothing set: the zip's dates must come
# from the commit alone, not from this shell.
unset SOURCE_DATE_EPOCH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source scripts/checks.sh

for copy in first second; do
  [ "$copy" = second ] && sleep 1  # a stamp of the build's own time would differ
  bash scripts/build.sh windows -B "$work/build-$copy"
  bash scripts/build-windows-zip.sh "$work/build-$copy" "$work/package-$copy" >"$work/name-$copy"
done
package=$(cat "$work/name-first")
echo "built $(basename "$package")"
check cmp -s "$package" "$(cat "$work/name-second")"

folder=$(basename "$package" .zip)
listed() {
  /usr/bin/python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$package"
}
expected=$(printf '%s\n' LICENSE README.md zeltu.7.txt zeltu1.1.txt zeltu1.exe zeltu2.1.txt zeltu2.exe \
  zeltu4.1.txt zeltu4.exe zeltu5.1.txt zeltu5.exe | sed "s|^|$folder/|")
entries_as_expected() { [ "$(listed)" = "$expected" ]; }
check entries_as_expected

/usr/bin/python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$package" "$work/unpacked"
system_dlls_only() {
  local imported
  imported=$(x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
  [ "$imported" = "kernel32.dll msvcrt.dll shell32.dll " ]
}
for tool in zeltu1 zeltu2 zeltu4 zeltu5; do
  check system_dlls_only "$work/unpacked/$folder/$tool.exe"
done
plain_text_pages() { ! grep -lP '\x08|\x1b' "$work/unpacked/$folder"/*.txt; }
check plain_text_pages

checks_done "windows zip"
