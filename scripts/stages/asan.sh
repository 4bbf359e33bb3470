#!/usr/bin/env bash
# Builds the test programs with AddressSanitizer and UndefinedBehaviorSanitizer
# in a build of their own and runs every test but those labelled tsan or fuzz.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root"

jobs=${TARNWICK_JOBS:-$(nproc)}
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTARNWICK_SANITIZER=address,undefined -DTARNWICK_BUILD_BENCH=OFF >/dev/null
# The programs these tests run, and nothing else.
targets=$(python3 scripts/stages/test_targets.py --except tsan fuzz)
cmake --build build-asan -j "$jobs" --target $targets

# The tsan stage's programs are not built here: their stand-in tests are none.
not_built=$(python3 scripts/stages/test_targets.py --labels tsan | sed 's/$/_NOT_BUILT/' | paste -sd '|')
# The standalone program's tests run it as a whole, and the framework unloads
# libX11 when it quits: Xlib's blocks that nobody frees then count as leaks of
# an unknown module, which no suppression can name. They run without the leak
# check; every other test has it.
whole_program='Standalone\..*'

export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
asan="detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
run() {
  xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE 'tsan|fuzz' "$@"
}
ASAN_OPTIONS=$asan run -E "^($not_built|$whole_program)\$"
ASAN_OPTIONS=$asan:detect_leaks=0 run -R "^($whole_program)\$"
