# SPDX-License-Identifier: MIT
# The tally of a check script, which sources this file: check runs a
# command and counts it as passed or failed; checks_done prints the tally
# under a name and gives the status.
passed=0 failed=0
check() {
  if "$@"; then echo "ok   $*"; passed=$((passed + 1)); else echo "FAIL $*"; failed=$((failed + 1)); fi
}
checks_done() {
  echo "$1: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
