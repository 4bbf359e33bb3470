#!/usr/bin/env bash
# Qtractor's plug-in scanner loads the CLAP module as Qtractor does before it
# lists it: the entry, the factory, one plug-in made and initialised, its
# ports, parameters and extensions asked for.
set -euo pipefail
module=$1
scanner=$(ls /usr/lib/*/qtractor/qtractor_plugin_scan | head -1)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

out=$(printf 'CLAP:%s\n' "$module" | HOME=$home timeout 60 "$scanner" 2>&1) || true
echo "$out"
# Name, audio ins:outs, MIDI ins:outs, parameters in:out, what it offers.
grep -q "^CLAP|Reverb|2:2|0:0|28:0|GUI,EXT,RT|$module|0|" <<<"$out" \
  || { echo "the scanner did not list the module as expected"; exit 1; }
