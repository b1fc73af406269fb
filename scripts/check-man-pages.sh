#!/usr/bin/env bash
# The manual pages render without a warning under man and groff.
set -euo pipefail
cd "$(dirname "$0")/.."

failed=0
for page in docs/zeltu*.1; do
  warnings=$( { LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >/dev/null; } 2>&1
              groff -k -man -Tutf8 -ww -z "$page" 2>&1 )
  rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
  if [ -n "$warnings" ]; then
    echo "FAIL $page: $warnings"
    failed=$((failed + 1))
  elif missing=$(for section in NAME SYNOPSIS DESCRIPTION ARGUMENTS PROMPTS "EXIT STATUS" \
                     "FILES AND ENCODING" EXAMPLES "SEE ALSO"; do
                   grep -q "^$section" <<<"$rendered" || echo "$section"
                 done) && [ -n "$missing" ]; then
    echo "FAIL $page: no section $missing"
    failed=$((failed + 1))
  else
    echo "ok   $page"
  fi
done
total=$(ls docs/zeltu*.1 | wc -l)
echo "man pages: $((total - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
