#!/bin/sh
# Runs the game in its window and checks that the screenshot it leaves is a
# PNG of the game's 540 x 960 view.
# usage: screenshot_size.sh PNG DOODLEWICK ARGS...
png=$1
shift
rm -f "$png"
"$@" --screenshot "$png" >/dev/null 2>&1 || { echo "the run failed"; exit 1; }
[ -f "$png" ] || { echo "no screenshot was written"; exit 1; }
# Signature, then the IHDR chunk's width and height (big-endian) at bytes 16..23.
header=$(od -An -tx1 -N24 "$png" | tr -d ' \n')
case "$header" in
  89504e470d0a1a0a????????494844520000021c000003c0) exit 0 ;;
  *) echo "not a 540 x 960 PNG: $header"; exit 1 ;;
esac
