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
  if [ $status -ne 2 ] || ! echo "$out" | grep -q -- "$expected" || echo "$out" | grep -q "^usage:"; then
    echo "FAIL: $* exited $status; expected status 2 and \"$expected\" without the usage in:"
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
# Numbers the loop cannot use, and seeds outside the whole numbers it takes.
check 'positive, finite number' --offline --seconds nan
check 'positive, finite number' --offline --fixed-dt inf
check 'positive, finite number' --offline --fixed-dt 1e999
check 'positive, finite number' --offline --seconds -1
check 'whole number from 0' --offline --seed -5
check 'whole number from 0' --offline --seed 18446744073709551616
check 'whole number from 0' --offline --seed ' 7'
check 'positive whole number' --offline --autoplay --levels 99999999999999999999
# Folders that are missing, empty or not folders, and names that are not scenes.
check 'does not exist' --offline --assets "$data/no-such-folder"
check 'is not a folder' --offline --assets "$0"
check 'needs a folder, got an empty value' --offline --data-dir ''
check 'is not a folder' --offline --data-dir "$0"
check '"Nowhere" is not a scene of the build' --offline --scene Nowhere
check 'is not a level name' --offline --level ../scenes/Boot
# Social screens and scripted answers that name nothing the screens offer.
check '"settings" is not login, friends or inbox' --offline --social-screen settings
check 'is not login, friends or inbox' --offline --social-screen login,,inbox
check 'is not a list of user ids' --offline --social-pick 10001,
check 'is not a list of user ids' --offline --social-pick '10001, 10002'
exit $failed
