#!/usr/bin/env bash
# Runs every fuzz harness of a fuzz build folder for a number of seconds,
# a few at a time, each on a working copy of its seed corpus (the seeds in
# tests/fuzz/corpus stay as they are). Prints per harness the seconds, the
# executions and what it found; exits non-zero when any harness found a fault.
# Usage: run-fuzz.sh BUILD_DIR SECONDS [PARALLEL]
set -uo pipefail
build=$1
seconds=$2
parallel=${3:-2}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$build/findings
mkdir -p "$work"

run_one() {
  local name=$1 out=$work/$1
  mkdir -p "$out/corpus"
  cp -n "$root/tests/fuzz/corpus/$name/"* "$out/corpus/" 2>/dev/null || true
  "$build/bin/fuzz_$name" "$out/corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$out/" -print_final_stats=1 > "$out/log.txt" 2>&1
  local status=$?
  local execs
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/log.txt" | grep -o '[0-9]*$')
  local found
  found=$(find "$out" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  echo "fuzz: $name: ${seconds} s, ${execs:-0} executions, exit $status, $found finding(s)"
  [ "$status" -eq 0 ] && [ "$found" -eq 0 ]
}
export -f run_one
export build seconds work root

names=$(cd "$build/bin" && ls fuzz_* | sed 's/^fuzz_//')
failed=0
printf '%s\n' $names | xargs -P "$parallel" -I{} bash -c 'run_one {}' || failed=1
exit $failed
