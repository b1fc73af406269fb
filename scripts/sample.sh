#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the tools and runs them on the bundled sample text, showing what a
# user sees: one banner on the screen, each tool's result (turned into UTF-8
# for the terminal), a UTF-8 text sent through a tool by iconv and back, and
# the same Unix text wrapped with --unix.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh build
bash scripts/build.sh release

bin=$PWD/build/release/bin
out=build/sample
mkdir -p "$out"
show() {
  echo
  echo "=== $1 ==="
  iconv -f CP866 -t UTF-8 "$2" | tr -d '\r'
}

echo "=== zeltu1 with no file names: its banner and its message on the screen ==="
"$bin/zeltu1" || echo "(exit status $?)"

show "sample/sample.txt, the input (code page 866, CR LF)" sample/sample.txt
"$bin/zeltu5" sample/sample.txt "$out/wrapped.txt" 60 /y 2>/dev/null
show "zeltu5 sample.txt wrapped.txt 60 /y" "$out/wrapped.txt"
"$bin/zeltu2" "$out/wrapped.txt" "$out/squeezed.txt" 2>/dev/null
show "zeltu2 wrapped.txt squeezed.txt" "$out/squeezed.txt"
"$bin/zeltu4" "$out/squeezed.txt" "$out/indented.txt" 3 2>/dev/null
show "zeltu4 squeezed.txt indented.txt 3" "$out/indented.txt"
"$bin/zeltu1" sample/sample.txt "$out/separated.txt" 2>/dev/null
show "zeltu1 sample.txt separated.txt" "$out/separated.txt"

# The same prose as a Unix text: UTF-8 with LF line ends.
iconv -f CP866 -t UTF-8 sample/sample.txt | tr -d '\r\032' >"$out/unix.txt"
echo
echo "=== a UTF-8 text through zeltu5 and back: iconv, sed, zeltu5 - - 40 n, iconv (the first lines) ==="
iconv -f UTF-8 -t CP866//TRANSLIT "$out/unix.txt" | sed 's/$/\r/' | "$bin/zeltu5" - - 40 n 2>/dev/null |
  iconv -f CP866 -t UTF-8 >"$out/round-trip.txt"
tr -d '\r' <"$out/round-trip.txt" | sed 12q
echo
echo "=== the Unix text wrapped directly: zeltu5 --unix unix.txt unix-wrapped.txt 40 n (the first lines) ==="
"$bin/zeltu5" --unix "$out/unix.txt" "$out/unix-wrapped.txt" 40 n 2>/dev/null
sed 12q "$out/unix-wrapped.txt"
echo
echo "The results are in $out/."
