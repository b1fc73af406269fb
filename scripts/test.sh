#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything and runs every test: the unit and end-to-end tests in
# the optimised and in the sanitizer build, the end-to-end tests of the
# Windows programs under Wine, a short fuzzing run, the manual pages, the
# licence line of every source file, the Debian packages and the Windows
# zip. Apart from the packages its first step installs, it leaves the
# machine as it found it: nothing is installed on the host, and file
# systems are mounted only in private mount namespaces; it checks both at
# its end.
#   FUZZ_SECONDS=N   seconds of fuzzing for each target (default 12; 0: none)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test
jobs=$(nproc)
# Wine keeps a prefix in ~/.wine and its server's socket under /tmp unless
# told otherwise: neither may be left behind.
wine_leftovers() { ls -d "$HOME/.wine" /tmp/wine-* /tmp/.wine-* 2>/dev/null || true; }
# Scratch folders of the tests and the fuzz targets are theirs to remove.
scratch_leftovers() { ls -d /dev/shm/zeltu-* /tmp/zeltu-* 2>/dev/null || true; }
record_host() { dpkg-query -W -f='${Package} ${Version} ${Status}\n' | sort; findmnt -rn -o TARGET,SOURCE,FSTYPE | sort; wine_leftovers; scratch_leftovers; }
host_before=$(record_host)

for preset in release sanitize; do
  echo "== $preset build and tests"
  bash scripts/build.sh "$preset"
  ctest --preset "$preset" -j"$jobs"
  # ctest logs the output of the tests that passed too: the skipped cases
  # are named from there, with pytest's reasons.
  skipped=$(grep -h '^SKIPPED' "build/$preset/Testing/Temporary/LastTest.log" | sed 's|\.\./\.\./\.\./tests/|tests/|' || true)
  if [ -n "$skipped" ]; then
    echo "end-to-end cases skipped in the $preset build:"
    echo "$skipped" | sed 's/^/  /'
  else
    echo "no end-to-end case skipped in the $preset build"
  fi
done

echo "== Windows build and end-to-end tests under Wine"
bash scripts/test-windows.sh

if [ "${FUZZ_SECONDS:-12}" -gt 0 ]; then
  echo "== fuzzing, a short run of every target"
  bash fuzz/run.sh --seconds "${FUZZ_SECONDS:-12}"
else
  echo "== fuzzing skipped (FUZZ_SECONDS=0)"
fi

echo "== manual pages"
bash scripts/check-man-pages.sh

echo "== the licence line in every source file"
bash scripts/check-licence.sh

echo "== Debian package"
bash scripts/check-package.sh

echo "== Windows package"
bash scripts/check-windows-zip.sh

echo "== the host as it was"
if [ "$(record_host)" != "$host_before" ]; then
  echo "FAIL the installed packages, the mount table or Wine's folders changed during the tests:"
  diff <(echo "$host_before") <(record_host) || true
  exit 1
fi
echo "ok   installed packages, mount table, Wine's and the scratch folders unchanged"
