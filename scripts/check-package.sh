#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the Debian packages that dpkg-buildpackage makes of this tree,
# without touching the host: two binary builds (one runs the tests, one is
# told to skip them) give byte-identical packages; lintian finds no error or
# warning in the binary or the source upload; the programs carry the
# distribution's flags and hardening, and their debug symbols are in the
# dbgsym package; unpacked into a private folder, the tools do on the sample
# text what the release build's do, and the manual pages show. Nothing is
# installed on the machine.
#   ZELTU_BIN   the release build's programs (default build/release/bin)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
built_bin=${ZELTU_BIN:-$root/build/release/bin}
# The builds are dated from the changelog, as dpkg-buildpackage does.
unset SOURCE_DATE_EPOCH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source scripts/checks.sh

jobs=$(nproc); [ "$jobs" -le 8 ] || jobs=8
DEB_BUILD_OPTIONS="parallel=$jobs" bash scripts/build-package.sh "$work/first"
DEB_BUILD_OPTIONS="parallel=$jobs nocheck" bash scripts/build-package.sh "$work/second"
bash scripts/build-package.sh "$work/source" -us -uc -S
version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
package=$work/first/zeltu_${version}_${arch}.deb
dbgsym=$work/first/zeltu-dbgsym_${version}_${arch}.deb
echo "built $(cd "$work" && ls first/*.deb source/*.dsc | tr '\n' ' ')"

same_in_both() { cmp "$work/first/$1" "$work/second/$1"; }
check same_in_both "$(basename "$package")"
check same_in_both "$(basename "$dbgsym")"
tests_passed() { grep -q "tests passed, 0 tests failed" "$work/$1/build.log"; }
tests_left_out() { ! grep -qE "Test +#" "$work/$1/build.log"; }
check tests_passed first
check tests_left_out second

version_is_the_builds() {
  [ "$version" = "$(sed -n 's/^project(zeltu VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)" ]
}
check version_is_the_builds
# A checkout is newer than its commit; when the changelog is not newer
# either, every file's time is clamped to the changelog's, and two clones
# build alike.
changelog_not_after_the_commit() {
  [ "$(dpkg-parsechangelog -S Timestamp)" -le "$(git log -1 --format=%ct)" ]
}
if git rev-parse --git-dir >/dev/null 2>&1; then check changelog_not_after_the_commit; fi

lintian_clean() {  # changes file
  lintian --fail-on error,warning --no-tag-display-limit "$1" >"$work/lintian.txt" 2>&1
  local status=$?
  grep -E "^[EW]: " "$work/lintian.txt" || true
  return $status
}
check lintian_clean "$work/first/zeltu_${version}_${arch}.changes"
check lintian_clean "$work/source/zeltu_${version}_source.changes"

# Every compilation has dpkg-buildflags' flags (the folder of the build
# aside) and none that the project's own builds add: no -O3, no -Werror.
distribution_flags() {
  local wanted line token
  wanted=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)
  wanted+=" $(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS) -fstack-clash-protection"
  grep -E '^cd .* && /usr/bin/c\+\+ .* -c ' "$work/first/build.log" >"$work/compilations"
  [ -s "$work/compilations" ] || return 1
  while IFS= read -r line; do
    for token in $wanted; do
      case $token in -ffile-prefix-map=*) continue ;; esac
      [[ " $line " == *" $token "* ]] || { echo "no $token in: $line"; return 1; }
    done
    [[ " $line " != *" -O3 "* && " $line " != *" -Werror "* ]] || { echo "a flag of our own in: $line"; return 1; }
  done <"$work/compilations"
}
check distribution_flags

installed=$work/root
dpkg-deb -x "$package" "$installed"
mkdir "$work/dbgsym"
[ ! -f "$dbgsym" ] || dpkg-deb -x "$dbgsym" "$work/dbgsym"
# Control-flow protection is left out: Debian 12's own C library start
# files lack it, so no program linked there can have it.
hardened() { hardening-check --quiet --nocfprotection "$1"; }
# The C++ runtime is linked in: the programs need the C library alone.
needs_only_libc() {
  readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' >"$work/needed"
  grep -qx "libc.so.6" "$work/needed" && ! grep -vxE "libc\.so\.6|ld-linux.*\.so\.[0-9]+" "$work/needed"
}
# The program is stripped, and the dbgsym package holds its debug
# information under its build-id.
debug_symbols_apart() {
  local id
  id=$(readelf -n "$1" | sed -n 's/^ *Build ID: //p')
  [ -n "$id" ] && ! readelf -S "$1" | grep -q '\.debug_info' &&
    readelf -S "$work/dbgsym/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" 2>/dev/null | grep -q '\.debug_info'
}
for program in "$installed"/usr/bin/*; do
  check hardened "$program"
  check needs_only_libc "$program"
  check debug_symbols_apart "$program"
done

same_as_build() {  # tool, arguments: the packaged tool writes what the release build's does
  local tool=$1; shift
  "$installed/usr/bin/$tool" "$root/sample/sample.txt" "$work/$tool.packaged" "$@" </dev/null 2>/dev/null &&
    "$built_bin/$tool" "$root/sample/sample.txt" "$work/$tool.built" "$@" </dev/null 2>/dev/null &&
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

checks_done "package"
