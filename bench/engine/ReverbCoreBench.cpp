// Cost of the whole reverb core (all four tanks), per stereo sample and as a
// share of one core in real time.
//
//   engine_bench                 the comparison table: scalar reference and
//                                vector path of the tanks side by side, and a
//                                core asleep on silence after its tail died;
//                                with the defaults, with decay, tone and
//                                density automated on every block (the tanks'
//                                coefficients glide all the time), with the
//                                pre-delay or the low-pass corner automated
//                                on every block (their crossfades run all the
//                                time) and in the worst case
//   engine_bench --benchmark_filter=Defaults/path:1/rate:48000/block:256
//                                one Google Benchmark case (Defaults, Gliding,
//                                Predelay, LowPass, WorstCase; path 0
//                                reference, 1 vector; rates 48000 and 96000)
//   engine_bench render SETTINGS PATH BLOCK SECONDS
//                                noise through one core at 48 kHz and nothing
//                                else, for counting instructions:
//                                valgrind --tool=callgrind
//                                --toggle-collect='*Feed::run*' engine_bench
//                                render predelay 1 256 2 (SETTINGS defaults,
//                                gliding, predelay, lowpass or worst)
//
// The build machine is shared and its load moves single runs by a third or
// more. The table therefore interleaves short bursts of the three cores and
// keeps each one's fastest burst: what load adds comes and goes alike for all.

#include "engine/ReverbCore.h"
#include "engine/TankQuad.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace quorvane::space::engines;

namespace
{
enum class Settings
{
    defaults,
    gliding,
    predelay,
    lowPass,
    worstCase
};

const char* nameOf (Settings s)
{
    switch (s)
    {
        case Settings::defaults: return "defaults";
        case Settings::gliding: return "gliding";
        case Settings::predelay: return "pre-delay";
        case Settings::lowPass: return "low-pass";
        case Settings::worstCase: return "worst case";
    }
    return "";
}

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
    if (s == Settings::lowPass)
    {
        p.lpfon = 1.0f;
        p.lpfslope = 2.0f;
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

/** A prepared core fed block by block: noise walked through a second of
    input (so that the tanks see a live signal), or silence. The worst case
    moves the bass multiplier on every block, as host automation would. */
class Feed
{
public:
    Feed (Settings s, double rate, int blockSize, bool reference)
        : settings (s), block (blockSize), params (settingsFor (s)), sourceL (noise ((size_t)rate, 1u)),
          sourceR (noise ((size_t)rate, 2u)), left ((size_t)blockSize), right ((size_t)blockSize)
    {
        core.referencePath = reference;
        core.prepare (rate, params);
    }

    void run (int samples, bool silent)
    {
        for (int done = 0; done < samples; done += block)
        {
            if (silent)
            {
                std::fill (left.begin(), left.end(), 0.0f);
                std::fill (right.begin(), right.end(), 0.0f);
            }
            else
            {
                if (position + (size_t)block > sourceL.size())
                    position = 0;
                std::copy_n (sourceL.begin() + (std::ptrdiff_t)position, block, left.begin());
                std::copy_n (sourceR.begin() + (std::ptrdiff_t)position, block, right.begin());
                position += (size_t)block;
            }
            if (settings == Settings::worstCase)
                params.bass = 0.5f + 1.5f * (float)((blocks % 97) / 96.0);
            if (settings == Settings::gliding)
            {
                // Decay, tone and density automated: every tank's coefficients
                // ramp all the time.
                const float phase = (float)((blocks % 89) / 88.0);
                params.decay = 1.0f + 3.0f * phase;
                params.tone = 3000.0f + 9000.0f * phase;
                params.density = 125.0f * phase;
            }
            // Up and down over 178 blocks: a new setting on every block.
            const float triangle = 1.0f - std::abs (1.0f - (float)((blocks % 178) / 89.0));
            if (settings == Settings::predelay)
                params.predelay = 100.0f * triangle;
            if (settings == Settings::lowPass)
                params.lpf = 500.0f + 19500.0f * triangle;
            ++blocks;
            core.process (left.data(), right.data(), right.data(), block, params, meters);
            benchmark::DoNotOptimize (left.data());
            benchmark::ClobberMemory();
        }
    }

    /** Seconds one burst of `samples` takes. */
    double time (int samples, bool silent)
    {
        const auto start = std::chrono::steady_clock::now();
        run (samples, silent);
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    ReverbCore core;

private:
    Settings settings;
    int block;
    EngineParams params;
    std::vector<float> sourceL, sourceR, left, right;
    BlockMeters meters;
    size_t position = 0;
    std::int64_t blocks = 0;
};

struct Row
{
    double reference, vector, silent; // ns per stereo sample, fastest burst
    bool slept;
};

Row measure (Settings s, double rate, int block)
{
    Feed reference (s, rate, block, true), vector (s, rate, block, false), silent (s, rate, block, false);

    // The silent core rings out first: noise, then silence until it sleeps.
    silent.run ((int)rate, false);
    for (int i = 0; i < 200 && ! silent.core.isAsleep(); ++i)
        silent.run ((int)rate, true);

    const int burst = std::max (4096, block);
    const int silentBurst = 8 * burst; // cheap: longer, for a readable clock
    Row row { 1e30, 1e30, 1e30, silent.core.isAsleep() };
    reference.run (burst, false);
    vector.run (burst, false);
    for (int round = 0; round < 300; ++round)
    {
        row.reference = std::min (row.reference, reference.time (burst, false) / burst);
        row.vector = std::min (row.vector, vector.time (burst, false) / burst);
        row.silent = std::min (row.silent, silent.time (silentBurst, true) / silentBurst);
    }
    row.reference *= 1e9;
    row.vector *= 1e9;
    row.silent *= 1e9;
    row.slept = row.slept && silent.core.isAsleep();
    return row;
}

void printTable()
{
    constexpr double rate = 48000.0;
    const double percent = rate * 1e-9 * 100.0; // ns per sample -> % of one core
    std::printf ("Reverb core at 48 kHz, stereo: ns per sample (%% of one core), fastest of 300 interleaved bursts\n");
    if (! TankQuad::available())
        std::printf ("(this processor has no AVX2: the vector column runs the reference too)\n");
    std::printf ("%-11s %6s  %17s  %17s  %8s  %17s  %8s\n", "settings", "block", "reference", "vector", "vec/ref",
                 "silent, asleep", "sil/vec");
    for (Settings s :
         { Settings::defaults, Settings::gliding, Settings::predelay, Settings::lowPass, Settings::worstCase })
        for (int block : { 32, 256, 4096 })
        {
            const Row r = measure (s, rate, block);
            std::printf ("%-11s %6d  %8.1f (%5.2f %%)  %8.1f (%5.2f %%)  %8.3f  %8.1f (%5.3f %%)  %7.2f %%%s\n",
                         nameOf (s), block, r.reference, r.reference * percent, r.vector, r.vector * percent,
                         r.vector / r.reference, r.silent, r.silent * percent, 100.0 * r.silent / r.vector,
                         r.slept ? "" : "  (never fell asleep)");
            std::fflush (stdout);
        }
}

// Google Benchmark cases, for a closer look at one configuration.
void runCore (benchmark::State& state, Settings settings)
{
    const bool reference = state.range (0) == 0;
    const double rate = (double)state.range (1);
    const int block = (int)state.range (2);
    Feed feed (settings, rate, block, reference);

    // Each iteration covers at least 4096 samples, timed by hand, so that the
    // clock costs nothing next to the work even for one-sample blocks.
    const int samples = std::max (block, 4096 / block * block);
    double seconds = 0.0;
    for (auto _ : state)
    {
        const double elapsed = feed.time (samples, false);
        state.SetIterationTime (elapsed);
        seconds += elapsed;
    }
    const double total = (double)state.iterations() * samples;
    state.counters["ns_per_sample"] = 1e9 * seconds / total;
    state.counters["pct_core"] = 100.0 * seconds * rate / total;
}

void Defaults (benchmark::State& state) { runCore (state, Settings::defaults); }
void Gliding (benchmark::State& state) { runCore (state, Settings::gliding); }
void Predelay (benchmark::State& state) { runCore (state, Settings::predelay); }
void LowPass (benchmark::State& state) { runCore (state, Settings::lowPass); }
void WorstCase (benchmark::State& state) { runCore (state, Settings::worstCase); }

void sizes (benchmark::internal::Benchmark* b)
{
    for (int path : { 0, 1 })
        for (int rate : { 48000, 96000 })
            for (int block : { 1, 32, 256, 4096 })
                b->Args ({ path, rate, block });
    b->ArgNames ({ "path", "rate", "block" });
    b->UseManualTime();
}
} // namespace

BENCHMARK (Defaults)->Apply (sizes);
BENCHMARK (Gliding)->Apply (sizes);
BENCHMARK (Predelay)->Apply (sizes);
BENCHMARK (LowPass)->Apply (sizes);
BENCHMARK (WorstCase)->Apply (sizes);

/** engine_bench render SETTINGS PATH BLOCK SECONDS: one core, one run. */
int render (int argc, char** argv)
{
    if (argc != 6)
    {
        std::fprintf (stderr,
                      "usage: engine_bench render defaults|gliding|predelay|lowpass|worst PATH BLOCK SECONDS\n");
        return 2;
    }
    const std::string name = argv[2];
    const Settings s = name == "gliding"    ? Settings::gliding
                       : name == "predelay" ? Settings::predelay
                       : name == "lowpass"  ? Settings::lowPass
                       : name == "worst"    ? Settings::worstCase
                                            : Settings::defaults;
    constexpr double rate = 48000.0;
    const int block = std::max (1, std::atoi (argv[4]));
    Feed feed (s, rate, block, std::atoi (argv[3]) == 0);
    const int samples = (int)(std::atof (argv[5]) * rate) / block * block;
    feed.run (samples, false);
    std::printf ("%s, path %s, blocks of %d: %d samples\n", nameOf (s), argv[3], block, samples);
    return 0;
}

int main (int argc, char** argv)
{
    if (argc > 1 && std::strcmp (argv[1], "render") == 0)
        return render (argc, argv);
    bool benchmarkFlags = false;
    for (int i = 1; i < argc; ++i)
        benchmarkFlags = benchmarkFlags || std::strncmp (argv[i], "--benchmark", 11) == 0;
    if (! benchmarkFlags)
    {
        printTable();
        return 0;
    }
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
