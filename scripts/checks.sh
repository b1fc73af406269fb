# SPDX-License-Identifier: MIT
# The tally of a check script, which sources this file: check runs a
# command and counts it as passed or failed; pass and fail count a check
# the script made itself, under a message of its own; checks_done prints
# the tally under a name and gives the status.
passed=0 failed=0
pass() { echo "ok   $*"; passed=$((passed + 1)); }
fail() { echo "FAIL $*"; failed=$((failed + 1)); }
check() {
  if "$@"; then pass "$*"; else fail "$*"; fi
}
checks_done() {
  echo "$1: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
