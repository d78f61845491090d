#!/usr/bin/env bash
# Plays online on this machine: starts the development back-end, points the
# game at it with --server, and stops the back-end when the game ends.
#   tools/play-online.sh BIN_DIR PORT CONTENT_DIR [game options...]
set -euo pipefail
bin=$1 port=$2 content=$3
shift 3

log=$(mktemp)
"$bin/doodlewick-devserver" --port "$port" --content "$content" >"$log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$log"' EXIT

# The back-end prints its listening line once it accepts requests.
for _ in $(seq 100); do
  if grep -q '^devserver: listening on' "$log"; then break; fi
  if ! kill -0 "$server" 2>/dev/null; then
    echo "play-online: the development back-end did not start:" >&2
    cat "$log" >&2
    exit 1
  fi
  sleep 0.1
done
grep -q '^devserver: listening on' "$log" || { echo "play-online: the development back-end did not answer in 10 s" >&2; exit 1; }
echo "play-online: back-end on http://127.0.0.1:$port/ (its request lines: $log)"
"$bin/doodlewick" --server "http://127.0.0.1:$port/" "$@"
