#!/bin/sh
# A level played with keys alone (the bot's solver steering the keyboard
# cursor) is recorded and replays to the same state in every frame: the
# recording holds the key events, and the cursor's pointer is worked out
# from them again on playback.
# usage: replay_keys.sh DOODLEWICK LEVEL WORK_DIR
set -u
game=$1 level=$2 work=$3
rm -rf "$work" && mkdir -p "$work" || exit 1
out=$("$game" --headless --offline --autoplay-keys --levels 1 --level "$level" --seed 7 --fixed-dt 0.02 --seconds 300 \
        --data-dir "$work/data" --record "$work/keys.replay" 2>"$work/record.log")
echo "$out" | tail -n 1 | grep -q '^autoplay: 1 won' || { echo "$level was not won with keys: $out"; cat "$work/record.log"; exit 1; }
grep -q '^ev [0-9]* key ' "$work/keys.replay" || { echo "no key event was recorded"; exit 1; }
frames=$(sed -n 's/^end //p' "$work/keys.replay")
out=$("$game" --headless --replay "$work/keys.replay" 2>"$work/replay.log")
status=$?
[ $status -eq 0 ] && echo "$out" | grep -qx "replay: $frames frames match the recording" ||
  { echo "the replay ended with status $status, '$out':"; cat "$work/replay.log"; exit 1; }
rm -rf "$work"
exit 0
