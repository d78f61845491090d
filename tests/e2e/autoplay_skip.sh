#!/bin/sh
# The bot on a level whose mini-game has no solver: it passes it with the
# skip button, counts it as lost and goes on; asked for more wins than the
# list holds, it stops at the end of the list. The level is a copy of a
# ball-drop level under a name no solver is registered for.
# usage: autoplay_skip.sh DOODLEWICK CONFIGPACK PACKAGED_ASSETS WORK_DIR
set -u
game=$1 pack=$2 packaged=$(cd "$3" && pwd) work=$4
rm -rf "$work" && mkdir -p "$work/assets/scenes" "$work/assets/streaming/Config" "$work/data" || exit 1
for shared in resources settings sounds config; do
  [ -e "$packaged/$shared" ] && ln -s "$packaged/$shared" "$work/assets/$shared"
done
for entry in "$packaged"/streaming/*; do
  [ "$(basename "$entry")" = Config ] || ln -s "$entry" "$work/assets/streaming/"
done
ln -s "$packaged/scenes/Boot.json" "$work/assets/scenes/Boot.json"
ln -s "$packaged/scenes/BallDrop_1.json" "$work/assets/scenes/BallDrop_1.json"
cp "$packaged/scenes/BallDrop_1.json" "$work/assets/scenes/NoSolver_1.json"
echo '{"scenes": ["Boot", "NoSolver_1", "BallDrop_1"]}' >"$work/assets/scenes/build.json"
echo '{"cfgId": "skip-fixture", "levelsData": ["NoSolver_1", "BallDrop_1"]}' >"$work/config.json"
"$pack" --in "$work/config.json" --out "$work/assets/streaming/Config/data.bin" >/dev/null || exit 1

"$game" --headless --offline --assets "$work/assets" --data-dir "$work/data" --autoplay --levels 1 --seed 1 \
  --fixed-dt 0.02 --seconds 200 >"$work/out.log" 2>"$work/err.log"
status=$?
fail() { echo "$1"; cat "$work/out.log" "$work/err.log"; exit 1; }
[ $status -eq 0 ] || fail "the game exited with status $status"
grep -q "START: NoSolver_1" "$work/out.log" || fail "the level without a solver was not played"
grep -q "START: BallDrop_1" "$work/out.log" || fail "the run did not go on past the skipped level"
tail -n 1 "$work/out.log" | grep -q '^autoplay: 1 won, 1 lost, ' || fail "the tally is not one won and one lost"

rm -rf "$work/data" && mkdir -p "$work/data"
"$game" --headless --offline --assets "$work/assets" --data-dir "$work/data" --autoplay --levels 5 --seed 1 \
  --fixed-dt 0.02 --seconds 200 >"$work/out.log" 2>"$work/err.log"
status=$?
[ $status -eq 0 ] || fail "the game exited with status $status"
tail -n 1 "$work/out.log" | grep -Eq '^autoplay: 1 won, 1 lost, ([0-9]|[0-9][0-9]|1[0-9][0-9])[.][0-9]+ s simulated' ||
  fail "the run did not stop at the end of the list"
exit 0
