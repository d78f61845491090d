#!/bin/sh
# Packaged content the game cannot use, one small fixture each:
#   - a level list naming a level with no scene and one with a broken scene
#     file: both are skipped with a line naming them and the run goes on,
#     never offering them again;
#   - a packaged configuration with no playable level or damaged (one with
#     no list at all cannot be packed; the remote-configuration tests serve
#     it), and a broken scene list: the run ends non-zero with a line
#     saying why instead of idling on the splash.
# usage: bad_content.sh DOODLEWICK CONFIGPACK PACKAGED_ASSETS WORK_DIR
set -u
game=$1 pack=$2 packaged=$(cd "$3" && pwd) work=$4
failed=0
fail() { echo "FAIL: $1"; cat "$work/out.log" "$work/err.log"; failed=1; }

# A copy of the packaged assets whose scenes and configuration a case may change.
fixture() {
  rm -rf "$work" && mkdir -p "$work/assets/scenes" "$work/assets/streaming/Config" "$work/data" || exit 1
  for shared in resources settings sounds config; do
    [ -e "$packaged/$shared" ] && ln -s "$packaged/$shared" "$work/assets/$shared"
  done
  for entry in "$packaged"/streaming/*; do
    [ "$(basename "$entry")" = Config ] || ln -s "$entry" "$work/assets/streaming/"
  done
  for scene in "$packaged"/scenes/*.json; do ln -s "$scene" "$work/assets/scenes/"; done
  echo "$1" >"$work/config.json"
  "$pack" --in "$work/config.json" --out "$work/assets/streaming/Config/data.bin" >/dev/null || exit 1
}
run() {
  "$game" --headless --offline --assets "$work/assets" --data-dir "$work/data" --seed 1 --fixed-dt 0.02 "$@" \
    >"$work/out.log" 2>"$work/err.log"
}

# ---- Levels that do not load are skipped, once each.
fixture '{"cfgId": "holes", "levelsData": ["Missing_1", "BallDrop_1", "Broken_1", "BallDrop_2"]}'
echo '{ "objects": [ broken' >"$work/assets/scenes/Broken_1.json"
run --autoplay --levels 2 --seconds 200
status=$?
[ $status -eq 0 ] || fail "skipping levels: exit status $status"
grep -q 'level "Missing_1" is skipped for this run: the build has no scene of that name' "$work/err.log" ||
  fail "no line names the level without a scene"
grep -q 'level "Broken_1" is skipped for this run: its scene file could not be loaded' "$work/err.log" ||
  fail "no line names the level with a broken scene"
[ "$(grep -c 'is skipped for this run' "$work/err.log")" -eq 2 ] || fail "a failed level was offered again"
grep 'START: ' "$work/out.log" | grep -q 'Missing_1\|Broken_1' && fail "a failed level was started"
tail -n 1 "$work/out.log" | grep -q '^autoplay: 2 won, 0 lost, ' || fail "the two loadable levels were not both won"

# ---- A configuration the game cannot use ends the run with an error.
unusable() {
  why=$1 expected=$2
  run --seconds 60
  status=$?
  [ $status -ne 0 ] || fail "$why: exit status 0"
  grep -q "$expected" "$work/err.log" || fail "$why: no line \"$expected\""
  grep -q 'no usable configuration' "$work/err.log" || fail "$why: no line saying the game cannot start"
  [ -e "$work/data/save.bin" ] && fail "$why: the unusable configuration was cached"
}
fixture '{"cfgId": "no-level", "levelsData": ["Boot", "Nope_1", "../scenes/BallDrop_1"]}'
unusable "no playable level" 'is not used: none of its 3 level names'
fixture '{"cfgId": "ok", "levelsData": ["BallDrop_1"]}'
printf 'not a configuration' >"$work/assets/streaming/Config/data.bin"
unusable "damaged" 'data.bin'

# ---- A broken scene list stops the start with an error.
fixture '{"cfgId": "ok", "levelsData": ["BallDrop_1"]}'
rm "$work/assets/scenes/build.json" && echo '{"scenes": ["Boot", ' >"$work/assets/scenes/build.json"
run --seconds 60
status=$?
[ $status -ne 0 ] || fail "broken build.json: exit status 0"
grep -q 'build.json is not JSON' "$work/err.log" || fail "broken build.json: no line naming it"
exit $failed
