#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the optimised tools and runs the benchmark (see bench.py).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh bench
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" >/dev/null
exec /usr/bin/python3 bench/bench.py "$@"
