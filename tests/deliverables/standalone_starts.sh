#!/usr/bin/env bash
# Starts the standalone program, lets it run for a few seconds, then asks it to
# quit. Fails when it exits by itself before that or does not stop when asked.
set -euo pipefail
program=$1
[ -n "${DISPLAY:-}" ] || { echo "no display: run under xvfb-run"; exit 1; }

# Never the real user's files, whoever runs this.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config"

"$program" >"$home/out.log" 2>&1 &
pid=$!
sleep 4
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid" || true
  echo "the standalone program stopped by itself:"; cat "$home/out.log"; exit 1
fi

kill -TERM "$pid"
for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  kill -KILL "$pid"; echo "the standalone program did not quit when asked"; exit 1
fi
echo "ok"
