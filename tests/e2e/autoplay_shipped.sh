#!/bin/sh
# The whole shipped list played by the bot: as many wins in a row as the
# packaged configuration lists levels, and the save file holds the hashes of
# the won levels but the last, which stays unplayed.
# usage: autoplay_shipped.sh DOODLEWICK CONFIGPACK PACKED_CONFIG DATA_DIR
set -u
game=$1 pack=$2 packed=$3 data=$4
levels=$("$pack" --print "$packed") || { echo "cannot read the packaged configuration $packed"; exit 1; }
count=$(echo "$levels" | wc -l)
[ "$count" -gt 0 ] || { echo "the packaged configuration lists no level"; exit 1; }
rm -rf "$data"
# A fixed seed, so a failure repeats; a bound on simulated time, so a level
# that never ends fails the run instead of hanging it.
out=$("$game" --headless --offline --autoplay --levels "$count" --seed 1 --seconds $((count * 120)) \
        --fixed-dt 0.0166667 --data-dir "$data" 2>/dev/null) ||
  { echo "the game failed"; exit 1; }
echo "$out" | tail -n 1 | grep -Eq "^autoplay: $count won, 0 lost, " ||
  { echo "expected $count wins, got: $(echo "$out" | tail -n 1)"; exit 1; }
ended=$(echo "$out" | sed -n 's/.*END: //p')
# The progression may reorder the list to part neighbours; every level is played once all the same.
[ "$(echo "$ended" | sort)" = "$(echo "$levels" | sort)" ] ||
  { echo "expected every packaged level once:" $levels; echo "finished:" $ended; exit 1; }
saved=$(od -An -v -tx1 "$data/game.bin" | tr -d ' \n')
[ "$(wc -c < "$data/game.bin")" -eq $((4 + (count - 1) * 16)) ] ||
  { echo "game.bin should hold a count and $((count - 1)) hashes"; exit 1; }
n=0
for level in $ended; do
  n=$((n + 1))
  hash=$(printf '%s' "$level" | md5sum | cut -c1-32)
  if [ $n -lt "$count" ]; then
    echo "$saved" | grep -q "$hash" || { echo "game.bin lacks the hash of $level"; exit 1; }
  else
    echo "$saved" | grep -q "$hash" && { echo "the last level $level should stay unplayed"; exit 1; }
  fi
done
exit 0
