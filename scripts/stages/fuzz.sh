#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, replays each seed corpus, then fuzzes
# each target for a short, bounded time.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root"
ls tests/fuzz/*/CMakeLists.txt >/dev/null 2>&1 || exit 0

seconds=${TARNWICK_FUZZ_SECONDS:-20}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTARNWICK_FUZZ=ON -DTARNWICK_BUILD_TESTS=OFF -DTARNWICK_BUILD_BENCH=OFF >/dev/null
# Only the fuzz targets: the instrumented plug-in bundles are not needed here
# (and a sanitized shared library does not link without the runtime).
targets=()
for dir in tests/fuzz/*/; do targets+=("fuzz_$(basename "$dir")"); done
cmake --build build-fuzz -j "${TARNWICK_JOBS:-$(nproc)}" --target "${targets[@]}"

for dir in tests/fuzz/*/; do
  name=$(basename "$dir")
  exe="build-fuzz/tests/fuzz/$name/fuzz_$name"
  [ -x "$exe" ] || continue
  work=$(mktemp -d)
  cp -r "$dir/corpus/." "$work/" 2>/dev/null || true
  echo "fuzz: $name: replaying the seed corpus"
  "$exe" -runs=0 "$dir/corpus" >/dev/null 2>&1 || { "$exe" -runs=0 "$dir/corpus"; exit 1; }
  echo "fuzz: $name: fuzzing for ${seconds}s"
  "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "$work" >"$work.log" 2>&1 \
    || { tail -50 "$work.log"; exit 1; }
  rm -rf "$work" "$work.log"
done
echo "fuzz: all targets clean"
