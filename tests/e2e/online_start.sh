#!/bin/sh
# The start-up against the development back-end over real HTTP: the game
# authenticates, asks for its configuration, downloads it and caches it.
# usage: online_start.sh DOODLEWICK DEVSERVER DEVSERVER_CONTENT WORK_DIR
set -u
game=$1 server=$2 content=$3 work=$4
rm -rf "$work" && mkdir -p "$work/data" || exit 1

"$server" --port 0 --content "$content" >"$work/server.log" 2>&1 &
server_pid=$!
trap 'kill $server_pid 2>/dev/null; wait $server_pid 2>/dev/null' EXIT
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/^devserver: listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/server.log")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "the development back-end did not start"; cat "$work/server.log"; exit 1; }

"$game" --headless --server "http://127.0.0.1:$port/" --verbose --seconds 10 --data-dir "$work/data" \
  >"$work/game.log" 2>&1
status=$?
fail() { echo "$1"; echo "--- game"; cat "$work/game.log"; echo "--- server"; cat "$work/server.log"; exit 1; }
[ $status -eq 0 ] || fail "the game exited with status $status"
grep -q "POST /player/auth/v2 -> 200" "$work/server.log" || fail "no authentication request reached the back-end"
grep -q "POST /game/config -> 200" "$work/server.log" || fail "no configuration request reached the back-end"
grep -q "GET /files/config/v1.json -> 200" "$work/server.log" || fail "the configuration file was not downloaded"
grep -q "HTTP: POST http://127.0.0.1:$port/player/auth/v2 -> 200" "$work/game.log" || fail "the game did not log its authentication"
grep -q "HTTP: POST http://127.0.0.1:$port/game/config -> 200" "$work/game.log" || fail "the game did not log its configuration request"
grep -q "Remain : " "$work/game.log" || fail "the start-up did not reach its level list"
[ -f "$work/data/save.bin" ] || fail "no configuration was cached"
grep -aq "devserver-1" "$work/data/save.bin" || fail "the cached configuration is not the downloaded one"
exit 0
