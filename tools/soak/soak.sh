#!/bin/sh
# Plays the whole level list headless LAPS times over in one process and
# samples its resident memory, open files and threads from /proc every
# hundred levels started. Fails when memory grew by more than 5 MB from the
# first sample to the last, or when the open files or threads changed.
# usage: tools/soak/soak.sh GAME [LAPS] [ASSETS]
#   GAME    the game program (build/bin/doodlewick)
#   LAPS    times over the level list (default 10)
#   ASSETS  the packaged content (default: the assets folder beside GAME)
set -u
game=${1:?usage: soak.sh GAME [LAPS] [ASSETS]}
laps=${2:-10}
assets=${3:-$(dirname "$game")/assets}
limit_kb=$((5 * 1024))
every=100

levels=$(ls "$assets/scenes" | grep -Ec '^[A-Za-z][A-Za-z0-9]*_([1-9][0-9]*|Gen[0-9]{2,})\.json$')
[ "$levels" -gt 0 ] || { echo "soak: no levels under $assets/scenes"; exit 2; }
total=$((levels * laps))
work=$(mktemp -d "${TMPDIR:-/tmp}/dw-soak.XXXXXX") || exit 2
trap 'kill $pid 2>/dev/null; rm -rf "$work"' EXIT

# Offline, so the network's timing changes nothing between runs; the list
# starts over at its end, so one process plays it every lap.
"$game" --headless --offline --autoplay --cycle-levels --levels "$total" --seed 1 --fixed-dt 0.0166667 --seconds $((total * 120)) \
  --assets "$assets" --data-dir "$work/data" >"$work/game.log" 2>&1 &
pid=$!
echo "soak: $levels levels x $laps laps = $total levels, process $pid"
echo "levels  rss_kb  open_files  threads"

sample() {
  rss=$(sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB$/\1/p' "/proc/$pid/status" 2>/dev/null)
  threads=$(sed -n 's/^Threads:[[:space:]]*\([0-9]*\)$/\1/p' "/proc/$pid/status" 2>/dev/null)
  files=$(ls "/proc/$pid/fd" 2>/dev/null | wc -l)
}

next=$every
first_rss="" first_files="" first_threads=""
last_rss="" last_files="" last_threads=""
while kill -0 "$pid" 2>/dev/null; do
  started=$(grep -c 'START: ' "$work/game.log")
  if [ "$started" -ge "$next" ]; then
    sample
    if [ -n "$rss" ]; then
      printf '%6d  %6d  %10d  %7d\n' "$started" "$rss" "$files" "$threads"
      if [ -z "$first_rss" ]; then first_rss=$rss first_files=$files first_threads=$threads; fi
      last_rss=$rss last_files=$files last_threads=$threads
    fi
    next=$((next + every))
  fi
  sleep 0.2
done
wait "$pid"
status=$?
tail -n 1 "$work/game.log"
[ $status -eq 0 ] || { echo "soak: the game exited with status $status"; tail -n 20 "$work/game.log"; exit 1; }
[ -n "$first_rss" ] || { echo "soak: fewer than $every levels were started"; exit 1; }
growth=$((last_rss - first_rss))
echo "soak: resident memory grew by $growth kB from the first sample to the last (limit $limit_kb kB)"
fail=0
[ "$growth" -le "$limit_kb" ] || { echo "soak: memory grew past the limit"; fail=1; }
[ "$last_files" -eq "$first_files" ] || { echo "soak: open files went from $first_files to $last_files"; fail=1; }
[ "$last_threads" -eq "$first_threads" ] || { echo "soak: threads went from $first_threads to $last_threads"; fail=1; }
exit $fail
