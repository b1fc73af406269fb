#!/usr/bin/env bash
# Builds the tools and runs each of them on the bundled sample text,
# showing the results (converted to UTF-8 for the terminal).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh build
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" >/dev/null

bin=build/release/bin
out=build/sample
mkdir -p "$out"

show() {
  echo
  echo "=== $1 ==="
  iconv -f CP866 -t UTF-8 "$2" | tr -d '\r'
}

show "sample/sample.txt (the input)" sample/sample.txt
"$bin/zeltu5" sample/sample.txt "$out/wrapped.txt" 60 /y 2>/dev/null
show "zeltu5 sample.txt wrapped.txt 60 /y" "$out/wrapped.txt"
"$bin/zeltu2" "$out/wrapped.txt" "$out/squeezed.txt" 2>/dev/null
show "zeltu2 wrapped.txt squeezed.txt" "$out/squeezed.txt"
"$bin/zeltu4" "$out/squeezed.txt" "$out/indented.txt" 3 2>/dev/null
show "zeltu4 squeezed.txt indented.txt 3" "$out/indented.txt"
"$bin/zeltu1" sample/sample.txt "$out/separated.txt" 2>/dev/null
show "zeltu1 sample.txt separated.txt" "$out/separated.txt"
echo
echo "The results are in $out/."
