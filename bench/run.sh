#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the optimised tools and runs the benchmark (see bench.py). With
# ZELTU_BIN set, times the tools in that folder instead and builds nothing.
set -euo pipefail
if [ -n "${ZELTU_BIN:-}" ]; then
  ZELTU_BIN=$(realpath -- "$ZELTU_BIN")
  export ZELTU_BIN
fi
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh bench
[ -n "${ZELTU_BIN:-}" ] || bash scripts/build.sh release
exec /usr/bin/python3 bench/bench.py "$@"
