#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time, starting
# from the seed corpus in fuzz/corpus. A target that finds a difference from
# its model, a sanitizer report or an input that takes longer than
# --timeout seconds (30 by default) fails the run.
#   fuzz/run.sh [--seconds N] [--runs N] [--jobs N] [--max-len N] [--timeout N] [target...]
# Inputs are at most 2048 bytes by default: a line of the tiniest reads
# goes through in pieces past 1100 bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/checks.sh

seconds=10 runs=0 jobs=1 max_len=2048 timeout=30 targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --max-len) max_len=$2; shift 2 ;;
    --timeout) timeout=$2; shift 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=(line_reader_fuzz separator_fuzz squeezer_fuzz indenter_fuzz wrapper_fuzz)

bash scripts/build.sh fuzz --target "${targets[@]}"
root=$(pwd)
cd build/fuzz
# The targets' scratch folders go into one folder of this run, removed at
# its end whatever becomes of the jobs.
ZELTU_FUZZ_DIR=$(mktemp -d /dev/shm/zeltu-fuzz-run.XXXXXX)
export ZELTU_FUZZ_DIR
trap 'rm -rf "$ZELTU_FUZZ_DIR"' EXIT

for target in "${targets[@]}"; do
  work=corpus/$target
  mkdir -p "$work" artifacts
  rm -f fuzz-*.log
  options=(-max_len="$max_len" -timeout="$timeout" -close_fd_mask=2 -print_final_stats=1 -artifact_prefix=artifacts/"$target"-)
  if [ "$runs" -gt 0 ]; then options+=(-runs="$runs"); else options+=(-max_total_time="$seconds"); fi
  [ "$jobs" -gt 1 ] && options+=(-jobs="$jobs" -workers="$jobs")
  log=$target.log
  if bin/"$target" "$work" "$root/fuzz/corpus/$target" "${options[@]}" >"$log" 2>&1; then
    # With several jobs each writes its own log, and the main log repeats them.
    logs=("$log")
    [ "$jobs" -gt 1 ] && logs=(fuzz-*.log)
    executions=$(cat "${logs[@]}" | grep "number_of_executed_units" | awk '{ total += $2 } END { print total + 0 }')
    pass "$target: $executions executions"
  else
    fail "$target (see build/fuzz/$log)"
    tail -30 "$log"
  fi
done
checks_done "fuzzing"
