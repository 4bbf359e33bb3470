#!/usr/bin/env bash
# Ardour, headless, on a JACK server of its own (dummy driver): its VST3
# scanner indexes the bundle; a session gets a track with the plug-in, runs
# with two settings moved, is saved, closed and opened again, and the
# settings must come back.
set -euo pipefail
bundle=$(cd "$1/../.." && pwd)
lib=/usr/lib/ardour7
home=$(mktemp -d)
jack_pid=
cleanup() {
  if [ -n "$jack_pid" ]; then
    kill "$jack_pid" 2>/dev/null || true
    wait "$jack_pid" 2>/dev/null || true
  fi
  rm -rf "$home"
}
trap cleanup EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config
export JACK_DEFAULT_SERVER="tarnwick-ardour-$$" JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1

# Ardour finds VST3 bundles in ~/.vst3 and lists those its scanner indexed.
mkdir -p "$home/.vst3"
installed="$home/.vst3/$(basename "$bundle")"
cp -R "$bundle" "$installed"
# A minute old: Ardour takes a cache written in the module's own second for stale.
find "$installed" -exec touch -h -d "@$(($(date +%s) - 60))" {} +
LD_LIBRARY_PATH=$lib timeout 60 "$lib/ardour-vst3-scanner" -f -q "$installed" \
  || { echo "Ardour's VST3 scanner failed on the bundle"; exit 1; }

timeout 140 jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$home/jackd.log" 2>&1 &
jack_pid=$!
jack_wait -w -t 10 >/dev/null 2>&1 || { cat "$home/jackd.log"; echo "the test's JACK server did not start"; exit 1; }

cat >"$home/session.lua" <<LUA
AudioEngine:set_backend ("JACK", "", "")
local s = create_session ("$home/session", "session", 48000)
assert (s, "no session")
local track = s:new_audio_track (2, 2, nil, 1, "Voice", ARDOUR.PresentationInfo.max_order,
                                 ARDOUR.TrackMode.Normal, true):front ()
local p = ARDOUR.LuaAPI.new_plugin (s, "Reverb", ARDOUR.PluginType.VST3, "")
assert (not p:isnil (), "Ardour does not list the plug-in")
track:add_processor_by_index (p, 0, nil, true)
assert (p:to_plugininsert ():plugin (0):parameter_count () == 28, "not 28 parameters")
-- The plate's decay and the ambience's, normalised.
assert (ARDOUR.LuaAPI.set_processor_param (p, 1, 0.7) and ARDOUR.LuaAPI.set_processor_param (p, 3, 0.25))
s:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (1000000)
s:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (200000)
s:save_state ("", false, false, false, false, false)
close_session ()

s = load_session ("$home/session", "session")
assert (s, "the saved session does not open")
local found = false
for r in s:get_routes ():iter () do
  local q = r:nth_plugin (0)
  if not q:isnil () then
    local a, b = ARDOUR.LuaAPI.get_processor_param (q, 1, true), ARDOUR.LuaAPI.get_processor_param (q, 3, true)
    print ("reopened", r:name (), q:display_name (), a, b)
    assert (math.abs (a - 0.7) < 1e-3 and math.abs (b - 0.25) < 1e-3, "the settings did not come back")
    found = true
  end
end
assert (found, "the reopened session has no plug-in")
close_session ()
print ("RESULT ok")
LUA

out=$(LD_LIBRARY_PATH=$lib timeout 120 ardour7-lua "$home/session.lua" 2>&1) || true
grep -v -e '^Cannot connect to server' -e 'JackShmReadWritePtr' -e 'jack server is not running' <<<"$out" || true
grep -q '^RESULT ok$' <<<"$out"
