#!/bin/sh
# Records one level of every mini-game of the packaged level list, played by
# its solver, and replays each recording to the same state in every frame.
# Then one recording edited by one event must fail at that event's frame and
# name what differs, and a recording of another level must name the objects.
# usage: replay_levels.sh DOODLEWICK CONFIGPACK PACKED_CONFIG WORK_DIR
set -u
game=$1 pack=$2 packed=$3 work=$4
levels=$("$pack" --print "$packed") || { echo "cannot read the packaged configuration $packed"; exit 1; }
rm -rf "$work" && mkdir -p "$work" || exit 1
# The first listed level of each mini-game ("Name_N" -> "Name").
firsts=$(echo "$levels" | awk -F_ '!seen[$1]++')
[ -n "$firsts" ] || { echo "the packaged configuration lists no level"; exit 1; }
failed=0
for level in $firsts; do
  out=$("$game" --headless --offline --autoplay --levels 1 --level "$level" --seed 7 --fixed-dt 0.02 --seconds 120 \
          --data-dir "$work/data-$level" --record "$work/$level.replay" 2>"$work/$level.record.log")
  echo "$out" | tail -n 1 | grep -q '^autoplay: 1 won' || { echo "$level: the solver did not win while recording"; failed=1; continue; }
  grep -q '^ev [0-9]* down ' "$work/$level.replay" || { echo "$level: the solver's presses were not recorded"; failed=1; }
  frames=$(sed -n 's/^end //p' "$work/$level.replay")
  out=$("$game" --headless --replay "$work/$level.replay" 2>"$work/$level.replay.log")
  status=$?
  [ $status -eq 0 ] && echo "$out" | grep -qx "replay: $frames frames match the recording" ||
    { echo "$level: replay ended with status $status, '$out':"; cat "$work/$level.replay.log"; failed=1; }
done
[ $failed -eq 0 ] || exit 1

# One event moved: the replay stops at the frame it is applied in.
first=$(echo "$firsts" | head -n 1)
edited="$work/edited.replay"
line=$(grep -n '^ev [0-9]* down ' "$work/$first.replay" | head -n 1 | cut -d: -f1)
frame=$(sed -n "${line}p" "$work/$first.replay" | cut -d' ' -f2)
pointer=$(sed -n "${line}p" "$work/$first.replay" | cut -d' ' -f4)
awk -v n="$line" 'NR == n { $5 = "0x1p+0" } { print }' "$work/$first.replay" > "$edited"
"$game" --headless --replay "$edited" 2>"$work/edited.log" >/dev/null
status=$?
[ $status -eq 1 ] || { echo "the edited replay ended with status $status, not 1"; cat "$work/edited.log"; exit 1; }
grep -q "Replay: frame $frame differs from the recording" "$work/edited.log" ||
  { echo "the edited replay should fail at frame $frame:"; cat "$work/edited.log"; exit 1; }
grep -q "Replay: objects that differ at frame $frame: .*Input/pointer $pointer" "$work/edited.log" ||
  { echo "the report should name the pointer $pointer:"; cat "$work/edited.log"; exit 1; }

# Another level under the same recording: the level's own objects are named.
other=$(echo "$firsts" | sed -n 2p)
if [ -n "$other" ]; then
  sed "s/^arg $first\$/arg $other/" "$work/$first.replay" > "$edited"
  "$game" --headless --replay "$edited" 2>"$work/other.log" >/dev/null
  status=$?
  [ $status -eq 1 ] || { echo "a replay over another level ended with status $status"; exit 1; }
  grep -q "Replay: objects that differ at frame [0-9]*: .*$other/.*(not in the recording)" "$work/other.log" ||
    { echo "the report should name objects of $other:"; cat "$work/other.log"; exit 1; }
fi
rm -rf "$work"
exit 0
