#!/bin/sh
# Kills the headless game with SIGKILL at random moments of an autoplay run
# and starts it again on the same data folder, KILLS times. After every kill
# the count of won levels in game.bin must not have gone down, game.bin must
# never have been set aside as unreadable or damaged, and once the next run
# is under way no temporary file of an earlier, killed run may be left.
#
# The quick suite runs a handful of kills; the long run (hundreds of kills)
# is registered only with -DDOODLEWICK_SOAK_TESTS=ON and carries the CTest
# label "soak" (ctest -L soak).
# usage: kill_restart.sh DOODLEWICK DATA_DIR KILLS [SEED]
set -u
game=$1 data=$2 kills=$3 seed=${4:-1}
rm -rf "$data" && mkdir -p "$data" || exit 1
log=$data/../$(basename "$data").log

# Won levels as game.bin counts them (0 without a file).
won() {
  if [ -f "$data/game.bin" ]; then od -An -tu2 -j2 -N2 "$data/game.bin" | tr -d ' '; else echo 0; fi
}
# A pseudo-random delay in milliseconds from 50 to 449, reproducible from the
# seed: some kills land in the start-up, most in play.
state=$seed
delay_ms() {
  state=$(( (state * 1103515245 + 12345) % 2147483648 ))
  echo $(( 50 + state / 65536 % 400 ))
}

best=0
checked=0
i=0
while [ $i -lt "$kills" ]; do
  "$game" --headless --offline --autoplay --seed $((seed + i)) --fixed-dt 0.02 --seconds 100000 \
    --data-dir "$data" >"$log" 2>&1 &
  pid=$!
  ms=$(delay_ms)
  sleep "$(printf '%d.%03d' $((ms / 1000)) $((ms % 1000)))"
  kill -9 $pid 2>/dev/null
  wait $pid 2>/dev/null
  # Temporary files of earlier runs (whoever wrote them had been killed) must
  # be gone once this run got past its start (its device line comes after the
  # clean-up); a run killed sooner leaves them for the next one.
  if grep -q 'Init Device Done' "$log"; then
    checked=$((checked + 1))
    for stale in "$data"/*.tmp-* "$data"/*/*.tmp-*; do
      [ -e "$stale" ] || continue
      case "$stale" in
        *.tmp-$pid-*) ;;
        *) echo "FAIL: kill $i: $stale outlived a restart"; exit 1 ;;
      esac
    done
  fi
  now=$(won)
  if [ "$now" -lt "$best" ]; then
    echo "FAIL: kill $i after ${ms} ms: game.bin counts $now won levels, $best before"
    exit 1
  fi
  best=$now
  # A kill mid-save is rare at these moments: leave what one leaves, so that
  # every restart has a stale temporary file to clear.
  printf 'half a save' >"$data/game.bin.tmp-$pid-0"
  for aside in "$data"/game.bin.*; do
    [ -e "$aside" ] || continue
    case "$aside" in *.tmp-*) continue ;; esac
    echo "FAIL: kill $i: game.bin was set aside as $aside"
    exit 1
  done
  i=$((i + 1))
done
if [ $checked -eq 0 ]; then
  echo "FAIL: no run got past its start-up before its kill; nothing was checked for stale files"
  exit 1
fi
echo "$kills kills ($checked past the start-up): game.bin counts $best won levels, never fewer than before"
