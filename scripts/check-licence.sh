#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every source, script and build file and every manual page of the tree
# carries the line "SPDX-License-Identifier: MIT" at its head, and
# licensecheck finds the MIT licence in each. With --add, the line is first
# put into the files that lack it, as a comment of the file's kind: after a
# "#!" line or a manual page's coding line, else on the first line.
# (CMakePresets.json is JSON, which holds no comments.)
#   check-licence.sh [--add]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/checks.sh
line_text="SPDX-License-Identifier: MIT"

comment_of() {  # file: the comment mark for its kind; nothing for a file that is no source
  case $1 in
    *.h | *.cpp) echo "//" ;;
    docs/*.[1-9]) echo '.\"' ;;
    *.py | *.sh | CMakeLists.txt | */CMakeLists.txt) echo "#" ;;
    *) if head -n 1 "$1" | grep -qa '^#!/'; then echo "#"; fi ;;
  esac
}

carries_it() { head -n 5 "$1" | grep -q "$line_text\$"; }

add_to() {  # file, comment mark
  local kept_first=no
  case $(head -n 1 "$1") in '#!'* | *'-*- coding'*) kept_first=yes ;; esac
  local changed
  changed=$(mktemp)
  if [ $kept_first = yes ]; then
    { head -n 1 "$1"; printf '%s %s\n' "$2" "$line_text"; tail -n +2 "$1"; } >"$changed"
  else
    { printf '%s %s\n' "$2" "$line_text"; cat "$1"; } >"$changed"
  fi
  cat "$changed" >"$1"  # the file keeps its mode
  rm -f "$changed"
}

sources=()
while IFS= read -r -d '' name; do
  [ -f "$name" ] || continue
  mark=$(comment_of "$name")
  [ -n "$mark" ] || continue
  sources+=("$name")
  if [ "${1:-}" = "--add" ] && ! carries_it "$name"; then add_to "$name" "$mark"; fi
done < <(git ls-files -z --cached --others --exclude-standard)

# Two checks over all the files; each file that fails one is named above it.
lacking=0
for name in "${sources[@]}"; do
  carries_it "$name" || { echo "     no \"$line_text\" line at the head of $name"; lacking=$((lacking + 1)); }
done
if [ $lacking -eq 0 ]; then pass "${#sources[@]} source files carry the \"$line_text\" line at their head"
else fail "$lacking of ${#sources[@]} source files lack the \"$line_text\" line at their head"
fi
other=0
while IFS= read -r found; do
  case $found in
    *": MIT") ;;
    *) echo "     licensecheck: $found"; other=$((other + 1)) ;;
  esac
done < <(licensecheck --check '.*' --shortname-scheme spdx "${sources[@]}" | sed 's/: \*No copyright\* /: /')
if [ $other -eq 0 ]; then pass "licensecheck finds the MIT licence in all ${#sources[@]} source files"
else fail "licensecheck finds another licence than MIT, or none, in $other of ${#sources[@]} source files"
fi
checks_done "licence"
