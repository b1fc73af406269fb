#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual pages render without a warning under man and groff, have the
# sections a reader looks for, a SEE ALSO that names every other page of
# the tools and not the page itself (and the same outside programs on every
# page), and a NAME line that apropos can index.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/checks.sh

pages=(docs/zeltu[0-9].1 docs/zeltu.7)
reference_to() {  # page file: how a SEE ALSO line names it, as ".BR zeltu1 (1)"
  local file=${1##*/}
  echo ".BR ${file%.*} (${file##*.})"
}

outside_programs=""
check_page() {  # page, sections...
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
  local see_also other reference these_outside
  see_also=$(sed -n '/^\.SH SEE ALSO/,$p' "$page" | sed '1d; /^\.SH /,$d; s/,$//')
  for other in "${pages[@]}"; do
    reference=$(reference_to "$other")
    if [ "$other" = "$page" ]; then
      ! grep -qxF "$reference" <<<"$see_also" || problems+=("SEE ALSO names the page itself")
    else
      grep -qxF "$reference" <<<"$see_also" || problems+=("SEE ALSO lacks ${reference#.BR }")
    fi
  done
  these_outside=$(grep -v '^\.BR zeltu[0-9]* (' <<<"$see_also" || true)
  if [ -z "$outside_programs" ]; then outside_programs=$these_outside
  elif [ "$these_outside" != "$outside_programs" ]; then problems+=("SEE ALSO names other outside programs than the other pages")
  fi
  # A $hex number is shown quoted: the shell would eat it bare.
  if grep -nE '(^|[^\\(aq])\$[0-9A-Fa-f]{2}' "$page" | grep -v "\\\\(aq\\\$" | grep -q .; then
    problems+=("a \$hex number without quotes")
  fi
  if [ ${#problems[@]} -eq 0 ]; then pass "$page"; else fail "$page: ${problems[*]}"; fi
}

for page in docs/zeltu[0-9].1; do
  check_page "$page" NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT NOTES EXAMPLES "SEE ALSO"
done
check_page docs/zeltu.7 NAME DESCRIPTION EXAMPLES "SEE ALSO"
checks_done "man pages"
