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
# The leak check of this toolchain guesses where a thread's dynamic TLS block
# (a loaded module's thread-local storage) ends from the 16 bytes before it
# whenever the block starts 16 bytes into a page, a header that glibc no
# longer writes: with this glibc those bytes are the sanitizer's own chunk
# header, and the checker dies scanning the range it reads from them
# ("Tracer caught signal 11"). Which blocks land there depends on the
# machine's allocation order. glibc takes these blocks from malloc, so the
# leak check reaches them, and what they point to, through each thread's
# block table without watching __tls_get_addr: the check stays whole.
# tests/support/LeakCheckTest.cpp puts a block there on purpose.
asan="detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:intercept_tls_get_addr=0"
# A case that fails runs once more (see test.sh); it stays red when it fails twice.
run() {
  xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE 'tsan|fuzz|focus' --repeat until-pass:2 "$@"
}
ASAN_OPTIONS=$asan run -E "^($not_built|$whole_program)\$"
ASAN_OPTIONS=$asan:detect_leaks=0 run -R "^($whole_program)\$"
# The real-input tests, one at a time, a failing case once more (see test.sh).
ASAN_OPTIONS=$asan xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir build-asan --output-on-failure -L focus --repeat until-pass:2
