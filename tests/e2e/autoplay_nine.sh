#!/bin/sh
# The whole shipped list played by the bot: nine wins in a row, and the save
# file holds the hashes of the won levels but the last, which stays unplayed.
# usage: autoplay_nine.sh DOODLEWICK DATA_DIR
set -u
game=$1
data=$2
rm -rf "$data"
out=$("$game" --headless --offline --autoplay --levels 9 --fixed-dt 0.0166667 --data-dir "$data" 2>/dev/null) || { echo "the game failed"; exit 1; }
echo "$out" | tail -n 1 | grep -Eq '^autoplay: 9 won, 0 lost, ' || { echo "unexpected result: $(echo "$out" | tail -n 1)"; exit 1; }
ended=$(echo "$out" | sed -n 's/.*END: //p')
[ "$(echo "$ended" | wc -l)" -eq 9 ] || { echo "expected nine finished levels, got: $ended"; exit 1; }
saved=$(od -An -v -tx1 "$data/game.bin" | tr -d ' \n')
[ "$(wc -c < "$data/game.bin")" -eq $((4 + 8 * 16)) ] || { echo "game.bin should hold a count and eight hashes"; exit 1; }
n=0
for level in $ended; do
  n=$((n + 1))
  hash=$(printf '%s' "$level" | md5sum | cut -c1-32)
  if [ $n -lt 9 ]; then
    echo "$saved" | grep -q "$hash" || { echo "game.bin lacks the hash of $level"; exit 1; }
  else
    echo "$saved" | grep -q "$hash" && { echo "the last level $level should stay unplayed"; exit 1; }
  fi
done
exit 0
