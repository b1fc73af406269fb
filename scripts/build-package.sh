#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian packages with dpkg-buildpackage in a copy of this tree
# made in a temporary folder, since dpkg-buildpackage writes beside the
# tree it builds; what it made (.deb, .ddeb, .dsc, .tar.xz, .buildinfo,
# .changes) goes to OUT-DIR, and the copy is removed.
#   build-package.sh OUT-DIR [dpkg-buildpackage options]   (default: -us -uc -b)
set -euo pipefail
out=$(realpath -m "$1"); shift
[ $# -gt 0 ] || set -- -us -uc -b
cd "$(dirname "$0")/.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree="$work/zeltu-$(dpkg-parsechangelog -S Version)"
mkdir "$tree"
# The files git knows of, as they are now in the work tree.
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' name; do [ -e "$name" ] && printf '%s\0' "$name"; done |
  tar --null -T - -cf - | tar -xf - -C "$tree"

(cd "$tree" && dpkg-buildpackage "$@") >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; }
mkdir -p "$out"
find "$work" -maxdepth 1 -type f ! -name log -exec cp -t "$out" {} +
cp "$work/log" "$out/build.log"
