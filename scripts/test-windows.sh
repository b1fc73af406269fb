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

bash scripts/build.sh windows
[ -x build/release/bin/zeltu1 ] || bash scripts/build.sh release

# The prefix and the temporary folder, where the Wine server keeps its
# socket and pytest its scratch folders, both in one folder of our own.
work=$(mktemp -d /tmp/zeltu-wine.XXXXXX)
mkdir "$work/prefix" "$work/tmp"
export WINEPREFIX=$work/prefix TMPDIR=$work/tmp
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINELOADER=/usr/lib/wine/wine64
finish() {
  if [ -s "$WINEPREFIX/silent-ends.txt" ]; then
    echo "Wine ended $(wc -l <"$WINEPREFIX/silent-ends.txt") program start(s) at once with status 1 and" \
      "nothing written; each was run again:"
    sed 's/^/  /' "$WINEPREFIX/silent-ends.txt"
  fi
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
# Wine closes its desktop a second after the last program on it ends, and
# the next program that needs one starts it from its own console: a
# console in a pseudo-terminal that starts the desktop reads the keys off
# the terminal but never hands them to its program. A cmd that waits on a
# pipe of ours keeps the desktop for the whole run; its answer to an echo
# says it is up.
coproc desktop_keeper { exec /usr/lib/wine/wine64 cmd.exe 2>&1; }
echo "echo desktop kept" >&"${desktop_keeper[1]}"
while :; do
  if ! IFS= read -r -t 30 line <&"${desktop_keeper[0]}"; then
    echo "test-windows.sh: Wine's cmd did not answer" >&2
    exit 1
  fi
  [[ $line != *"desktop kept"* ]] || break
done

[ $# -gt 0 ] || set -- tests/e2e
ZELTU_RUNNER=wine ZELTU_BIN="$PWD/build/windows/bin" ZELTU_LINUX_BIN="$PWD/build/release/bin" \
  /usr/bin/python3 -m pytest -q -rs -p no:cacheprovider "$@"
