#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that a step needs, when they are missing and
# this runs as root; otherwise only says what is missing.
#   install-deps.sh build|test|bench
set -euo pipefail

build=(cmake g++ make libc6-dev)
test=(libgtest-dev python3-pytest python3-pexpect python3-pyte clang libclang-rt-14-dev
      man-db groff-base dpkg-dev file util-linux mount procps time strace locales
      build-essential debhelper fakeroot lintian devscripts licensecheck
      g++-mingw-w64-x86-64 wine64 bsdextrautils)
bench=(time python3 valgrind gcc)

case "${1:-build}" in
  build) wanted=("${build[@]}") ;;
  test) wanted=("${build[@]}" "${test[@]}") ;;
  bench) wanted=("${build[@]}" "${bench[@]}") ;;
  *) echo "usage: $0 build|test|bench" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "missing Debian packages: ${missing[*]}" >&2
  echo "install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
