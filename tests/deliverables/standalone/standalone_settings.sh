#!/usr/bin/env bash
# The standalone program with its settings files in the state a hostile user
# or a broken disk leaves them, on the current display (a bare virtual one
# under the test script), without an audio device. Each case checks that the
# program starts and shows its window, that SIGTERM (a logout) quits it as
# its close button does, and what became of the files:
#   term          a plain start: SIGTERM saves the state, the audio setup and
#                 the window position
#   fifo          a FIFO in place of its own file: left alone, nothing saved
#   nested        its own file nested 30,000 elements deep: moved aside
#   shared-nested the shared settings file nested as deep: moved aside
#   link          its own file a link: written through, still a link
#   binary        its own file in the framework's compressed form: moved aside
#   folder        a folder in place of its own file: left alone, nothing saved
#   large         its own file of 400,000 values, 53 MB: moved aside at once
#   standalone_settings.sh PROGRAM CASE
set -euo pipefail
program=$1
case=$2
[ -n "${DISPLAY:-}" ] || { echo "no display: run under xvfb-run"; exit 1; }

home=$(mktemp -d)
trap 'kill -KILL "${pid:-0}" 2>/dev/null || true; rm -rf "$home"' EXIT
export HOME="$home"
export XDG_CONFIG_HOME="$home/.config"
export ALSA_CONFIG_PATH="$home/alsa.conf"
: >"$ALSA_CONFIG_PATH"
mkdir -p "$XDG_CONFIG_HOME/Tarnwick/Reverb"
own="$XDG_CONFIG_HOME/Reverb.settings"
shared="$XDG_CONFIG_HOME/Tarnwick/Reverb/Reverb.settings"

fail() { echo "$*"; echo "--- program output:"; cat "$home/out.log"; exit 1; }

nested() {
  python3 -c 'import sys; n = 30000
sys.stdout.write("<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"windowX\">" + "<a>" * n + "</a>" * n + "</VALUE></PROPERTIES>\n")'
}

keys_saved() {
  for key in filterState windowX windowY shouldMuteInput audioSetup; do
    grep -q "name=\"$key\"" "$1" || fail "$1 lacks $key"
  done
}

case "$case" in
  term) ;;
  fifo) mkfifo "$own" ;;
  nested) nested >"$own" ;;
  shared-nested) nested >"$shared" ;;
  link)
    mkdir -p "$home/elsewhere"
    printf '<?xml version="1.0"?>\n<PROPERTIES><VALUE name="windowX" val="40"/></PROPERTIES>\n' >"$home/elsewhere/mine.settings"
    ln -s "$home/elsewhere/mine.settings" "$own" ;;
  binary)
    python3 -c 'import struct, sys, zlib
body = struct.pack("<i", 1) + b"windowX\0" + b"40\0"
sys.stdout.buffer.write(b"CPRP" + zlib.compress(body, 9))' >"$own" ;;
  folder) mkdir "$own" ;;
  large)
    python3 -c 'import sys
sys.stdout.write("<?xml version=\"1.0\"?>\n<PROPERTIES>\n")
for i in range(400000):
    sys.stdout.write("  <VALUE name=\"value%07d\" val=\"%s\"/>\n" % (i, "x" * 96))
sys.stdout.write("</PROPERTIES>\n")' >"$own" ;;
  *) echo "no case $case"; exit 2 ;;
esac
before=none shared_before=none
[ -f "$own" ] && before=$(md5sum <"$own")
[ -f "$shared" ] && shared_before=$(md5sum <"$shared")

"$program" >"$home/out.log" 2>&1 &
pid=$!
for _ in $(seq 150); do
  xwininfo -root -children | grep -q '"Tarnwick Reverb"' && break
  kill -0 "$pid" 2>/dev/null || { wait "$pid" && rc=0 || rc=$?; fail "the program stopped by itself (exit $rc)"; }
  sleep 0.1
done
xwininfo -root -children | grep -q '"Tarnwick Reverb"' || fail "no window titled \"Tarnwick Reverb\" after 15 s"
sleep 1
kill -0 "$pid" 2>/dev/null || { wait "$pid" && rc=0 || rc=$?; fail "the program stopped by itself (exit $rc)"; }

# Told about a file it cannot use as it stood.
notice=$(xwininfo -root -children | grep -c '"Program settings"' || true)
case "$case" in
  term|link) [ "$notice" -eq 0 ] || fail "a settings notice for a file that is fine" ;;
  shared-nested) ;;
  *) [ "$notice" -eq 1 ] || fail "no notice about the program's settings file" ;;
esac

kill -TERM "$pid"
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the program did not quit on SIGTERM"
wait "$pid" && rc=0 || rc=$?
[ "$rc" -eq 0 ] || fail "the program quit on SIGTERM with exit $rc, not as from its close button"

case "$case" in
  term) keys_saved "$own" ;;
  fifo) [ -p "$own" ] || fail "the FIFO was replaced" ;;
  folder) [ -d "$own" ] && [ -z "$(ls -A "$own")" ] || fail "the folder was changed" ;;
  nested|binary|large)
    [ "$(md5sum <"$own.bad")" = "$before" ] || fail "the user's file was not kept as $own.bad"
    keys_saved "$own"
    [ "$(stat -c %s "$own")" -lt 100000 ] || fail "the new file is $(stat -c %s "$own") bytes" ;;
  shared-nested)
    [ "$(md5sum <"$shared.bad")" = "$shared_before" ] || fail "the shared file was not kept as $shared.bad"
    keys_saved "$own" ;;
  link)
    [ -L "$own" ] || fail "the link was replaced"
    keys_saved "$home/elsewhere/mine.settings" ;;
esac
echo "ok"
