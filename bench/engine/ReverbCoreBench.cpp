// Cost of the whole reverb core (all four tanks) per stereo sample, and as a
// share of one core in real time.
//
//   engine_bench --benchmark_filter=Defaults/rate:48000/block:256

#include "engine/ReverbCore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

using namespace quorvane::space::engines;

namespace
{
enum class Settings
{
    defaults,
    worstCase
};

EngineParams settingsFor (Settings s)
{
    EngineParams p;
    if (s == Settings::worstCase)
    {
        p.mod = 200.0f;
        p.density = 125.0f;
        p.deesson = 1.0f;
        p.monoon = 1.0f;
        p.lpfon = 1.0f;
        p.lpfslope = 2.0f; // 24 dB/oct
        p.width = 50.0f;
    }
    return p;
}

std::vector<float> noise (size_t n, std::uint32_t seed)
{
    std::vector<float> x (n);
    for (auto& s : x)
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        s = (float)(seed * (1.0 / 4294967296.0) - 0.5) * 0.5f;
    }
    return x;
}

void runCore (benchmark::State& state, Settings settings)
{
    const double sampleRate = (double)state.range (0);
    const int block = (int)state.range (1);

    EngineParams p = settingsFor (settings);
    ReverbCore core;
    core.prepare (sampleRate, p);

    // A second of input, walked through block by block so that the tanks see
    // a live signal rather than the same few samples again and again.
    const size_t length = (size_t)sampleRate;
    const auto sourceL = noise (length, 1u), sourceR = noise (length, 2u);
    std::vector<float> left ((size_t)block), right ((size_t)block);
    BlockMeters meters;
    size_t position = 0;
    std::int64_t blocks = 0;

    // Each iteration covers at least 4096 samples, timed by hand, so that the
    // clock costs nothing next to the work even for one-sample blocks.
    const int callsPerIteration = std::max (1, 4096 / block);
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int call = 0; call < callsPerIteration; ++call)
        {
            if (position + (size_t)block > length)
                position = 0;
            std::copy_n (sourceL.begin() + (std::ptrdiff_t)position, block, left.begin());
            std::copy_n (sourceR.begin() + (std::ptrdiff_t)position, block, right.begin());
            position += (size_t)block;

            if (settings == Settings::worstCase) // bass automated on every block
                p.bass = 0.5f + 1.5f * (float)((blocks % 97) / 96.0);
            ++blocks;

            core.process (left.data(), right.data(), right.data(), block, p, meters);
            benchmark::DoNotOptimize (left.data());
            benchmark::ClobberMemory();
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime (elapsed.count());
        seconds += elapsed.count();
    }

    const double samples = (double)state.iterations() * callsPerIteration * block;
    state.counters["ns_per_sample"] = 1e9 * seconds / samples;
    state.counters["pct_core"] = 100.0 * seconds * sampleRate / samples;
}

void Defaults (benchmark::State& state) { runCore (state, Settings::defaults); }
void WorstCase (benchmark::State& state) { runCore (state, Settings::worstCase); }

void sizes (benchmark::internal::Benchmark* b)
{
    for (int rate : { 48000, 96000 })
        for (int block : { 1, 32, 256, 4096 })
            b->Args ({ rate, block });
    b->ArgNames ({ "rate", "block" });
    b->UseManualTime();
}
} // namespace

BENCHMARK (Defaults)->Apply (sizes);
BENCHMARK (WorstCase)->Apply (sizes);
