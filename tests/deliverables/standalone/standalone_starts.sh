#!/usr/bin/env bash
# Starts the standalone program on the current display (a bare virtual one
# under the test script: no window manager), with or without an audio
# device, and checks what a user would see and keep:
#   - it keeps running, in one window titled "Tarnwick Reverb";
#   - an audio device runs exactly when one exists;
#   - closing the window quits it and keeps the state, the audio setup and
#     the window position in the program's own settings file.
# ALSA reads only the configuration given here, so a sound card in the
# machine changes nothing: "with" offers ALSA's null device, "without" none.
#   standalone_starts.sh PROGRAM with|without
set -euo pipefail
program=$1
mode=${2:-without}
[ -n "${DISPLAY:-}" ] || { echo "no display: run under xvfb-run"; exit 1; }

# Never the real user's files, whoever runs this.
home=$(mktemp -d)
trap 'kill -KILL "${pid:-0}" 2>/dev/null || true; rm -rf "$home"' EXIT
export HOME="$home"
export XDG_CONFIG_HOME="$home/.config"
alsa_conf="$home/alsa.conf"
case "$mode" in
  with) printf 'pcm.!default { type null }\n' >"$alsa_conf" ;;
  without) : >"$alsa_conf" ;;
  *) echo "mode is with or without"; exit 2 ;;
esac
export ALSA_CONFIG_PATH="$alsa_conf"

fail() { echo "$*"; echo "--- program output:"; cat "$home/out.log"; exit 1; }

"$program" >"$home/out.log" 2>&1 &
pid=$!
sleep 4
kill -0 "$pid" 2>/dev/null || { wait "$pid" || true; fail "the standalone program stopped by itself"; }

windows=$(xwininfo -root -children | grep -c '"Tarnwick Reverb"' || true)
[ "$windows" -eq 1 ] || fail "expected one window titled \"Tarnwick Reverb\", found $windows"

# The framework names the audio device's thread.
if grep -qx "JUCE ALSA" /proc/"$pid"/task/*/comm; then running=with; else running=without; fi
[ "$running" = "$mode" ] || fail "started $mode an audio device, but one is running: $running"

# The title bar is drawn by the program itself: its close button sits at
# the right end, no window manager needed.
window=$(xdotool search --name '^Tarnwick Reverb$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + WIDTH - 14)) $((Y + 12)) click 1

for _ in $(seq 50); do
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
