#!/usr/bin/env bash
# Checks the Debian package without touching the host: two fresh release
# builds of this commit give byte-identical packages; the package, unpacked
# into a private folder, runs its tools there on the sample text as the build
# does and shows its manual pages; lintian reports no error or warning, and
# hardening-check passes every program. Nothing is installed on the machine.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
: "${SOURCE_DATE_EPOCH:=$(git log -1 --format=%ct 2>/dev/null || date +%s)}"
export SOURCE_DATE_EPOCH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0 failed=0
check() {
  if "$@"; then echo "ok   $*"; passed=$((passed + 1)); else echo "FAIL $*"; failed=$((failed + 1)); fi
}

for copy in first second; do
  cmake -S . -B "$work/build-$copy" -DCMAKE_BUILD_TYPE=Release -DZELTU_TESTS=OFF >/dev/null
  cmake --build "$work/build-$copy" -j"$(nproc)" >/dev/null
  bash scripts/build-package.sh "$work/build-$copy" "$work/package-$copy" >"$work/name-$copy"
done
package=$(cat "$work/name-first")
echo "built $(basename "$package")"
check cmp -s "$package" "$(cat "$work/name-second")"

installed=$work/root
dpkg-deb -x "$package" "$installed"
same_as_build() {  # tool, arguments: the packaged tool writes what the build's does
  local tool=$1; shift
  "$installed/usr/bin/$tool" "$root/sample/sample.txt" "$work/$tool.packaged" "$@" </dev/null 2>/dev/null &&
    "$work/build-first/bin/$tool" "$root/sample/sample.txt" "$work/$tool.built" "$@" </dev/null 2>/dev/null &&
    [ -s "$work/$tool.packaged" ] && cmp -s "$work/$tool.packaged" "$work/$tool.built"
}
check same_as_build zeltu1
check same_as_build zeltu2
check same_as_build zeltu4 3
check same_as_build zeltu5 60 /y
man_shows() {  # page file: it renders with its NAME section and no warning
  local out
  out=$( { LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$1" 2>&1 >/dev/null; } ) && [ -z "$out" ] &&
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$1" 2>/dev/null | grep -q "^NAME"
}
for page in "$installed"/usr/share/man/man1/zeltu[1245].1.gz "$installed"/usr/share/man/man7/zeltu.7.gz; do
  check man_shows "$page"
done
check test -s "$installed/usr/share/doc/zeltu/copyright"
check test -s "$installed/usr/share/doc/zeltu/changelog.gz"

lintian_clean() {
  lintian --fail-on error,warning --no-tag-display-limit "$package" >"$work/lintian.txt" 2>&1
  local status=$?
  grep -E "^[EW]: " "$work/lintian.txt" || true
  return $status
}
if command -v lintian >/dev/null; then check lintian_clean; else echo "skip lintian: not installed"; fi
# Control-flow protection is left out: Debian 12's own C library start
# files lack it, so no program linked there can have it.
hardened() { hardening-check --quiet --nocfprotection "$1"; }
if command -v hardening-check >/dev/null; then
  for program in "$installed"/usr/bin/*; do check hardened "$program"; done
else
  echo "skip hardening-check: not installed (devscripts)"
fi

echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
