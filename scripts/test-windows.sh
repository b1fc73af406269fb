#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross-builds the Windows programs and runs the end-to-end tests against
# them under Wine, with the differential test beside the Linux build
# (build/release, made first if missing). Wine gets a prefix and a
# temporary folder of its own, removed at the end with its server: the
# machine is left as it was found.
#   test-windows.sh [PYTEST ARGUMENTS...]   (default: all of tests/e2e)
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset windows >/dev/null
cmake --build --preset windows -j"${JOBS:-8}" >/dev/null
if [ ! -x build/release/bin/zeltu1 ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j"${JOBS:-8}" >/dev/null
fi

# The prefix and the temporary folder, where the Wine server keeps its
# socket and pytest its scratch folders, both in one folder of our own.
work=$(mktemp -d /tmp/zeltu-wine.XXXXXX)
mkdir "$work/prefix" "$work/tmp"
export WINEPREFIX=$work/prefix TMPDIR=$work/tmp
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINELOADER=/usr/lib/wine/wine64
finish() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  /usr/lib/wine/wineserver -w 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
trap "exit 130" INT
trap "exit 143" TERM
# One server for the whole run: each program starts in a tenth of a second.
/usr/lib/wine/wineserver -p
/usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1

[ $# -gt 0 ] || set -- tests/e2e
ZELTU_RUNNER=wine ZELTU_BIN="$PWD/build/windows/bin" ZELTU_LINUX_BIN="$PWD/build/release/bin" \
  /usr/bin/python3 -m pytest -q -rs -p no:cacheprovider "$@"
