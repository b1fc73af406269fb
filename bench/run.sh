#!/usr/bin/env bash
# Builds the optimised tools and runs the benchmark (see bench.py).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh build
if [ "$(id -u)" -eq 0 ] && ! { command -v hyperfine && [ -x /usr/bin/time ]; } >/dev/null; then
  apt-get install -y -qq hyperfine time >/dev/null
fi
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" >/dev/null
g++ -std=c++20 -O2 -o build/release/bin/line_copy bench/line_copy.cpp
exec /usr/bin/python3 bench/bench.py "$@"
