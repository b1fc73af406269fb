#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the optimised tools and the floor (bench/floor.c, a plain read and
# write loop that the tools are measured against) and runs the benchmark
# (see bench.py). With ZELTU_BIN set, times the tools in that folder instead
# and builds only the floor.
set -euo pipefail
if [ -n "${ZELTU_BIN:-}" ]; then
  ZELTU_BIN=$(realpath -- "$ZELTU_BIN")
  export ZELTU_BIN
fi
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh bench
[ -n "${ZELTU_BIN:-}" ] || bash scripts/build.sh release
mkdir -p build/bench
"${CC:-cc}" -O2 -Wall -Wextra -Werror -o build/bench/floor bench/floor.c
ZELTU_FLOOR=$(realpath build/bench/floor)
export ZELTU_FLOOR
exec /usr/bin/python3 bench/bench.py "$@"
