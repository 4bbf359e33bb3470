#!/usr/bin/env bash
# Runs a command on a virtual display of its own, with no window manager:
# tests that look at the whole screen or count windows cannot see the
# windows of tests running beside them.
#   own_display.sh COMMAND [ARGS...]
set -euo pipefail
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -f "$fifo"' EXIT
read -r -t 20 number <"$fifo" || { echo "the virtual display did not start"; exit 1; }
export DISPLAY=":$number"
"$@"
