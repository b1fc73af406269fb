#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures and builds one preset of CMakePresets.json, into the preset's
# own folder or into BUILD-DIR, with JOBS jobs (by default one per
# processor). CMake's progress is not shown; its warnings and errors are.
#   build.sh PRESET [-B BUILD-DIR] [--target TARGET...]
set -euo pipefail
usage() { echo "usage: $0 PRESET [-B BUILD-DIR] [--target TARGET...]" >&2; exit 2; }
[ $# -gt 0 ] || usage
preset=$1; shift
dir="" targets=()
while [ $# -gt 0 ]; do
  case $1 in
    -B) [ $# -ge 2 ] || usage; dir=$(realpath -m "$2"); shift 2 ;;
    --target) shift; [ $# -gt 0 ] || usage; targets=("$@"); break ;;
    *) usage ;;
  esac
done
cd "$(dirname "$0")/.."

jobs=${JOBS:-$(nproc)}
build_options=(-j"$jobs")
[ ${#targets[@]} -eq 0 ] || build_options+=(--target "${targets[@]}")
if [ -n "$dir" ]; then
  cmake --preset "$preset" -B "$dir" >/dev/null
  cmake --build "$dir" "${build_options[@]}" >/dev/null
else
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" "${build_options[@]}" >/dev/null
fi
