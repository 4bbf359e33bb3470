#!/usr/bin/env bash
# Runs the tests labelled "tsan" in a ThreadSanitizer build of their own.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root"
grep -rqs 'LABELS tsan' tests/ || exit 0

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTARNWICK_SANITIZER=thread -DTARNWICK_BUILD_BENCH=OFF >/dev/null
# The programs of the tests labelled tsan, and nothing else.
targets=$(python3 scripts/stages/test_targets.py --labels tsan)
cmake --build build-tsan -j "${TARNWICK_JOBS:-$(nproc)}" --target $targets
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir build-tsan --output-on-failure -L tsan
