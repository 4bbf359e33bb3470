#!/usr/bin/env bash
# Builds everything and runs every test. Installs what it needs first.
#   scripts/test.sh            all stages
#   TARNWICK_STAGES="main"     only the main build and its tests
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

stages=${TARNWICK_STAGES:-"main fuzz tsan asan"}
# A misspelt stage would otherwise be skipped and the run reported green.
for stage in $stages; do
  if [ "$stage" != main ] && [ ! -f "scripts/stages/$stage.sh" ]; then
    known=$(cd scripts/stages && ls ./*.sh | sed 's|^\./||; s|\.sh$||' | paste -sd ' ')
    echo "test.sh: unknown stage '$stage' in TARNWICK_STAGES (known: main $known)" >&2
    exit 2
  fi
done
[ -n "${stages// /}" ] || { echo "test.sh: TARNWICK_STAGES names no stage" >&2; exit 2; }

bash scripts/setup.sh

# Every include points down the layers; checked before anything is built.
python3 scripts/check_layers.py

jobs=${TARNWICK_JOBS:-$(nproc)}
export TARNWICK_JOBS=$jobs
stages=${TARNWICK_STAGES:-"main fuzz tsan asan"}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}

# Tests never touch the real user's files.
test_home=$(mktemp -d)
trap 'rm -rf "$test_home"' EXIT
export HOME="$test_home" XDG_CONFIG_HOME="$test_home/.config"
mkdir -p "$XDG_CONFIG_HOME"

on_display() { xvfb-run -a -s "-screen 0 1920x1080x24" "$@"; }

for stage in $stages; do
  case "$stage" in
    main) ;;
    *) bash "scripts/stages/$stage.sh" ;;
  esac
done

if [[ " $stages " == *" main "* ]]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j "$jobs"
  # Windows, timers and audio threads on a machine loaded by all jobs at once:
  # a case that fails runs once more, and the run stays red when it fails twice.
  on_display ctest --test-dir build --output-on-failure -j "$jobs" -LE 'tsan|fuzz|focus' --repeat until-pass:2
  # Real keys and clicks through the display server, one test at a time; a
  # case that fails runs once more, as above.
  on_display ctest --test-dir build --output-on-failure -L focus --repeat until-pass:2
fi
