#!/bin/sh
# Damaged replay files: each gets one "Replay:" line naming the fault and
# exit status 2, never a crash or a run.
# usage: replay_damaged.sh DOODLEWICK WORK_DIR
set -u
game=$1 work=$2
rm -rf "$work" && mkdir -p "$work" || exit 1
"$game" --headless --offline --seed 3 --fixed-dt 0.02 --seconds 0.5 --data-dir "$work/data" --record "$work/good.replay" \
  >/dev/null 2>&1 || { echo "recording failed"; exit 1; }
"$game" --headless --replay "$work/good.replay" >/dev/null 2>&1 || { echo "the undamaged file does not replay"; exit 1; }
good="$work/good.replay"
frames=$(grep -c '^frame ' "$good")

# name | how the file is made | words the fault line must hold
failed=0
check() {
  name=$1 expect=$2
  "$game" --headless --replay "$work/$name" >"$work/$name.out" 2>"$work/$name.err"
  status=$?
  lines=$(grep -c '^.*Replay: ' "$work/$name.err")
  if [ $status -ne 2 ] || [ "$lines" -ne 1 ] || ! grep -q "$expect" "$work/$name.err" || [ -s "$work/$name.out" ]; then
    echo "$name: status $status, $lines fault lines, expected one with '$expect':"; cat "$work/$name.err"; failed=1
  fi
}
: > "$work/empty";                                          check empty "is empty"
echo "not a replay" > "$work/magic";                        check magic "is not a replay file"
sed '1s/ 1$/ 9/' "$good" > "$work/version";                 check version "version 9; this build reads version 1"
head -n -1 "$good" > "$work/noend";                         check noend "without its end line"
head -c $(( $(wc -c < "$good") / 2 )) "$good" > "$work/half"; check half "line [0-9]*:\|without its end line"
sed '0,/^frame 1 /s/^frame 1 /frame 5 /' "$good" > "$work/gap"; check gap "frame 5 where frame 1 was due"
sed '0,/^frame /{/^frame /s/ [0-9a-f]*$/ zz/}' "$good" > "$work/hash";  check hash "16-digit hash"
sed '0,/^frame 0 /s/^frame 0 [^ ]*/frame 0 nan/' "$good" > "$work/dt"; check dt "finite time step"
sed "s/^end $frames\$/end $((frames + 1))/" "$good" > "$work/count"; check count "does not count the $frames frames"
sed '0,/^obj /s/^obj [0-9]*/obj 999999/' "$good" > "$work/path"; check path "path 999999 was never named"
{ sed -n '1,/^seed /p' "$good"; echo "data ../escape 00"; sed '1,/^seed /d' "$good"; } > "$work/escape"; check escape "leaves the data folder"
{ sed -n '1,/^seed /p' "$good"; echo "ev 0 key 9999 1"; sed '1,/^seed /d' "$good"; } > "$work/key"; check key "key code"
sed 's/^arg --fixed-dt$/arg --no-such-option/' "$good" > "$work/args"; check args "recorded options do not parse"
head -c 4096 /dev/urandom > "$work/noise";                  check noise "not a replay file\|is empty"
check missing "cannot read"
# Options that cannot go with a replay or a recording: status 2 and why.
refused() {
  expect=$1
  shift
  out=$("$game" --headless "$@" 2>&1)
  status=$?
  [ $status -eq 2 ] && echo "$out" | grep -q -- "$expect" || { echo "$*: status $status, expected 2 and '$expect' in: $out"; failed=1; }
}
refused "cannot be used together" --replay "$good" --record "$work/again.replay"
refused "takes the run's options from its file" --replay "$good" --level Sandwich_1
refused "could not be replayed" --record "$work/watched.replay" --watch
refused "needs a file name" --record ''
refused "cannot write the replay file" --offline --seconds 0.1 --data-dir "$work/data" --record "$work/no-such-folder/x.replay"
[ $failed -eq 0 ] && rm -rf "$work"
exit $failed
