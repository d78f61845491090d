#!/bin/sh
# Runs the game in its window and checks the screenshot it leaves with the
# screenshot checker in one of its modes.
# usage: screenshot_check.sh CHECKER MODE PNG DOODLEWICK ARGS...
checker=$1
mode=$2
png=$3
shift 3
rm -f "$png"
"$@" --screenshot "$png" >/dev/null 2>&1 || { echo "the run failed"; exit 1; }
[ -f "$png" ] || { echo "no screenshot was written"; exit 1; }
exec "$checker" "$mode" "$png"
