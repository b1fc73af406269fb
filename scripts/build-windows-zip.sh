#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Windows package zeltu-VERSION-win64.zip from a Windows build
# (the windows preset): the four programs, README.md, LICENSE and the
# manual pages as plain text. Entries are sorted and dated from
# SOURCE_DATE_EPOCH (by default the time of the last commit), with no extra
# fields, so that two builds of one commit are byte-identical.
#   build-windows-zip.sh BUILD-DIR OUT-DIR     (prints the package's path)
set -euo pipefail
build=$(realpath "$1")
out=$(realpath -m "$2")
cd "$(dirname "$0")/.."

version=$(sed -n 's/^project(zeltu VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
: "${SOURCE_DATE_EPOCH:=$(git log -1 --format=%ct 2>/dev/null || date +%s)}"
# Exported: the strip tool stamps the programs with it, not with the time.
export SOURCE_DATE_EPOCH
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

folder=$stage/zeltu-$version-win64
mkdir -p "$folder"
for tool in zeltu1 zeltu2 zeltu4 zeltu5; do
  x86_64-w64-mingw32-strip -o "$folder/$tool.exe" "$build/bin/$tool.exe"
done
cp README.md LICENSE "$folder/"
for page in docs/*.[17]; do
  # Plain text: no escapes for bold or underline, no hyphenation that
  # depends on the groff at hand.
  groff -k -man -Tutf8 -P-cbou -rHY=0 -rLL=78n "$page" 2>/dev/null | col -bx >"$folder/$(basename "$page").txt"
done

mkdir -p "$out"
package=$out/zeltu-$version-win64.zip
/usr/bin/python3 - "$stage" "$package" <<'PYTHON'
import os
import sys
import time
import zipfile

stage, package = sys.argv[1], sys.argv[2]
# ZIP dates are local times of 2-second steps from 1980 on; the date is
# taken as UTC so that every machine writes the same one.
stamp = time.gmtime(max(int(os.environ["SOURCE_DATE_EPOCH"]), 315532800))[:6]
entries = sorted(os.path.relpath(os.path.join(root, name), stage)
                 for root, _, names in os.walk(stage) for name in names)
with zipfile.ZipFile(package, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
    for entry in entries:
        info = zipfile.ZipInfo(entry.replace(os.sep, "/"), date_time=stamp)
        info.create_system = 0  # MS-DOS: no Unix modes in the entries
        info.external_attr = 0
        info.compress_type = zipfile.ZIP_DEFLATED
        with open(os.path.join(stage, entry), "rb") as f:
            archive.writestr(info, f.read(), compresslevel=9)
PYTHON
echo "$package"
