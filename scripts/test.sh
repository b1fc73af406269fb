#!/usr/bin/env bash
# Builds everything and runs every test: the unit and end-to-end tests in
# the optimised and in the sanitizer build, a short fuzzing run, the manual
# pages and the Debian package.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test
jobs=$(nproc)

for preset in release sanitize; do
  echo "== $preset build and tests"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs" >/dev/null
  ctest --preset "$preset" -j"$jobs"
done

echo "== fuzzing, a short run of every target"
bash fuzz/run.sh --seconds "${FUZZ_SECONDS:-12}"

echo "== manual pages"
bash scripts/check-man-pages.sh

echo "== Debian package"
bash scripts/check-package.sh
