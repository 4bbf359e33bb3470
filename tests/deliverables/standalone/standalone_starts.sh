#!/usr/bin/env bash
# Starts the standalone program on the current display (a bare virtual one
# under the test script: no window manager), with an ALSA device, on a JACK
# server, or without any audio device, and checks what a user would see and
# keep:
#   - it keeps running, in one window titled "Tarnwick Reverb";
#   - an audio device runs exactly when one exists, through ALSA or JACK;
#   - closing the window quits it and keeps the state, the audio setup and
#     the window position in the program's own settings file.
# ALSA reads only the configuration given here and JACK clients look only for
# the server named here, so a sound card or a JACK server elsewhere on the
# machine changes nothing: "with" offers ALSA's null device, "jack" a JACK
# server of this run's own (dummy driver, ended with the run), "without" none.
#   standalone_starts.sh PROGRAM with|jack|without
set -euo pipefail
program=$1
mode=${2:-without}
[ -n "${DISPLAY:-}" ] || { echo "no display: run under xvfb-run"; exit 1; }

# Never the real user's files, whoever runs this.
home=$(mktemp -d)
# The server goes with the timeout that bounds it (which passes TERM on).
stop() {
  [ -z "${pid:-}" ] || kill -KILL "$pid" 2>/dev/null || true
  [ -z "${server:-}" ] || { kill -TERM "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }
  rm -rf "$home"
}
trap stop EXIT
export HOME="$home"
export XDG_CONFIG_HOME="$home/.config"
alsa_conf="$home/alsa.conf"
case "$mode" in
  with) printf 'pcm.!default { type null }\n' >"$alsa_conf" ;;
  without|jack) : >"$alsa_conf" ;;
  *) echo "mode is with, jack or without"; exit 2 ;;
esac
export ALSA_CONFIG_PATH="$alsa_conf"
export JACK_DEFAULT_SERVER="tarnwick-test-$$" JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1

fail() { echo "$*"; echo "--- program output:"; cat "$home/out.log"; exit 1; }

if [ "$mode" = jack ]; then
  # JACK servers started at the same moment race on the user's shared JACK
  # registry, even under different names: one test's server at a time.
  exec 9>/tmp/tarnwick-jack-tests.lock
  flock -w 120 9 || { echo "another test's JACK server did not end"; exit 1; }
  timeout 60 jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$home/jackd.log" 2>&1 &
  server=$!
  jack_wait -w -t 10 >/dev/null 2>&1 || { cat "$home/jackd.log"; echo "the test's JACK server did not start"; exit 1; }
fi

"$program" >"$home/out.log" 2>&1 &
pid=$!
sleep 4
kill -0 "$pid" 2>/dev/null || { wait "$pid" || true; fail "the standalone program stopped by itself"; }

windows=$(xwininfo -root -children | grep -c '"Tarnwick Reverb"' || true)
[ "$windows" -eq 1 ] || fail "expected one window titled \"Tarnwick Reverb\", found $windows"

# The framework names the ALSA device's thread; a JACK client shows its ports.
running=without
if grep -qx "JUCE ALSA" /proc/"$pid"/task/*/comm; then running=with; fi
if jack_lsp 2>/dev/null | grep -qx "Reverb:out_1"; then running="${running/without/}jack"; fi
[ "$running" = "$mode" ] || fail "started $mode an audio device, but what runs is: $running"

# The title bar is drawn by the program itself: its close button sits at
# the right end, no window manager needed.
# On a loaded machine the window may still be settling on its place and
# size: click where it stays.
window=$(xdotool search --name '^Tarnwick Reverb$' | head -1)
geometry=$(xdotool getwindowgeometry --shell "$window")
for _ in $(seq 20); do
  sleep 0.5
  settled=$(xdotool getwindowgeometry --shell "$window")
  [ "$settled" = "$geometry" ] && break
  geometry=$settled
done
eval "$geometry"
xdotool mousemove $((X + WIDTH - 14)) $((Y + 12)) click 1

# Quitting saves the settings and closes the device: bounded, but not hurried.
for _ in $(seq 200); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the standalone program did not quit from its close button"
wait "$pid" || fail "the standalone program quit with an error"

settings="$XDG_CONFIG_HOME/Reverb.settings"
[ -f "$settings" ] || fail "no settings file at $settings"
for key in filterState windowX windowY shouldMuteInput audioSetup; do
  grep -q "name=\"$key\"" "$settings" || fail "the settings file lacks $key"
done
echo "ok"
