#!/usr/bin/env bash
# Sets up, builds the three deliverables, installs the plug-ins for the
# current user and starts the standalone program.
#   scripts/run.sh                 build, install, start
#   scripts/run.sh -- ARGS...      pass ARGS to the standalone program
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/setup.sh

build_dir=${TARNWICK_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# Only what is installed and started: no tests, no benchmarks.
cmake --build "$build_dir" -j "${TARNWICK_JOBS:-8}" \
  --target TarnwickReverb_Standalone TarnwickReverb_VST3 TarnwickReverb_CLAP

artefacts="$build_dir/deliverables/TarnwickReverb_artefacts/Release"

# Replaces an installed copy as a whole, so no stale file of an older build stays.
install_bundle() {
  local source=$1 target_dir=$2
  mkdir -p "$target_dir"
  rm -rf "$target_dir/$(basename "$source")"
  cp -R "$source" "$target_dir/"
  echo "run: installed $target_dir/$(basename "$source")"
}

install_bundle "$artefacts/VST3/Tarnwick Reverb.vst3" "$HOME/.vst3"

clap_module=$(find "$build_dir" -name 'Tarnwick Reverb.clap' -not -path '*/CMakeFiles/*' -print -quit)
if [ -n "$clap_module" ]; then
  install_bundle "$clap_module" "$HOME/.clap"
fi

[ "${1:-}" = "--" ] && shift
exec "$artefacts/Standalone/Tarnwick Reverb" "$@"
