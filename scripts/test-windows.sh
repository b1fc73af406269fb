#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross-builds the Windows programs and runs the end-to-end tests against
# them under Wine, with the differential test beside the Linux build
# (build/release, made first if missing). Wine gets a prefix of its own in
# a temporary folder, removed at the end with its server: the machine is
# left as it was found.
#   test-windows.sh [PYTEST ARGUMENTS...]   (default: all of tests/e2e)
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset windows >/dev/null
cmake --build --preset windows -j"${JOBS:-8}" >/dev/null
if [ ! -x build/release/bin/zeltu1 ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j"${JOBS:-8}" >/dev/null
fi

WINEPREFIX=$(mktemp -d /tmp/zeltu-wineprefix.XXXXXX)
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINELOADER=/usr/lib/wine/wine64
finish() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  /usr/lib/wine/wineserver -w 2>/dev/null || true
  rm -rf "$WINEPREFIX"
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
