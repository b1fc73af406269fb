#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual pages render without a warning under man and groff, have the
# sections a reader looks for, one SEE ALSO for all, and a NAME line that
# apropos can index.
set -euo pipefail
cd "$(dirname "$0")/.."

failed=0 see_also=""
check() {  # page, sections...
  local page=$1; shift
  local problems=() rendered warnings
  warnings=$( { LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >/dev/null; } 2>&1
              groff -k -man -Tutf8 -ww -z "$page" 2>&1 )
  [ -z "$warnings" ] || problems+=("warnings: $warnings")
  rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
  for section in "$@"; do
    grep -qx "$section" <<<"$rendered" || problems+=("no section $section")
  done
  lexgrog "$page" >/dev/null 2>&1 || problems+=("apropos cannot read its NAME line")
  local this_see_also
  this_see_also=$(sed -n '/^\.SH SEE ALSO/,$p' "$page")
  if [ -z "$see_also" ]; then see_also=$this_see_also
  elif [ "$this_see_also" != "$see_also" ]; then problems+=("SEE ALSO differs from the other pages'")
  fi
  # A $hex number is shown quoted: the shell would eat it bare.
  if grep -nE '(^|[^\\(aq])\$[0-9A-Fa-f]{2}' "$page" | grep -v "\\\\(aq\\\$" | grep -q .; then
    problems+=("a \$hex number without quotes")
  fi
  if [ ${#problems[@]} -eq 0 ]; then
    echo "ok   $page"
  else
    printf 'FAIL %s: %s\n' "$page" "${problems[*]}"
    failed=$((failed + 1))
  fi
}

for page in docs/zeltu[0-9].1; do
  check "$page" NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT NOTES EXAMPLES "SEE ALSO"
done
check docs/zeltu.7 NAME DESCRIPTION EXAMPLES "SEE ALSO"
total=$(ls docs/zeltu[0-9].1 docs/zeltu.7 | wc -l)
echo "man pages: $((total - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
