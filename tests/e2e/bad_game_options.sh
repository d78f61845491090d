#!/bin/sh
# Game options with values that cannot work exit with status 2 and say why.
# usage: bad_game_options.sh DOODLEWICK DATA_DIR
game=$1 data=$2
rm -rf "$data" && mkdir -p "$data"
failed=0
check() {
  expected=$1
  shift
  out=$("$game" --headless --data-dir "$data" --seconds 0.1 "$@" 2>&1)
  status=$?
  if [ $status -ne 2 ] || ! echo "$out" | grep -q -- "$expected"; then
    echo "FAIL: $* exited $status; expected status 2 and \"$expected\" in:"
    echo "$out"
    failed=1
  fi
}
check '"XX" is not a language of the game' --offline --lang XX
check '"Nope_1" is not a level scene' --offline --level Nope_1
check '"Boot" is not a level scene' --offline --level Boot
check 'needs --autoplay' --offline --levels 3
check 'positive whole number' --offline --autoplay --levels 0
check 'positive whole number' --offline --autoplay --levels two
check 'is not an http or https address' --server ftp://127.0.0.1/
check 'cannot be used together' --offline --server http://127.0.0.1:1/
check 'needs a value' --server
exit $failed
