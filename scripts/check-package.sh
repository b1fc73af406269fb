#!/usr/bin/env bash
# Builds the Debian package, installs it, runs every installed tool from
# PATH on the sample text, reads a manual page, and removes the package.
# Needs root; elsewhere it only builds the package.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

(cd build/release && cpack -G DEB >/dev/null)
package=$(ls build/release/zeltu_*_amd64.deb)
echo "built $package"
if [ "$(id -u)" -ne 0 ]; then
  echo "package: not installed (needs root)"
  exit 0
fi
if dpkg-query -W zeltu >/dev/null 2>&1; then
  echo "package: zeltu is installed already on this machine; not touched"
  exit 0
fi

work=$(mktemp -d)
trap 'dpkg -r zeltu >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
dpkg -i "$package" >/dev/null

passed=0 failed=0
check() {
  if "$@"; then echo "ok   $*"; passed=$((passed + 1)); else echo "FAIL $*"; failed=$((failed + 1)); fi
}
same_as_build() {  # tool, arguments: the installed tool writes what the build's does
  local tool=$1; shift
  [ "$(command -v "$tool")" = "/usr/bin/$tool" ] &&
    "$tool" "$root/sample/sample.txt" "$work/$tool.installed" "$@" </dev/null 2>/dev/null &&
    "$root/build/release/bin/$tool" "$root/sample/sample.txt" "$work/$tool.built" "$@" </dev/null 2>/dev/null &&
    [ -s "$work/$tool.installed" ] && cmp -s "$work/$tool.installed" "$work/$tool.built"
}
check same_as_build zeltu1
check same_as_build zeltu2
check same_as_build zeltu4 3
check same_as_build zeltu5 60 /y
man_shows() { LC_ALL=C.UTF-8 MANWIDTH=80 man "$1" 2>/dev/null | grep -q "^NAME"; }
for tool in zeltu1 zeltu2 zeltu4 zeltu5; do check man_shows "$tool"; done

dpkg -r zeltu >/dev/null
removed() { [ ! -e /usr/bin/zeltu1 ] && [ ! -e /usr/share/man/man1/zeltu5.1.gz ]; }
check removed
echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
