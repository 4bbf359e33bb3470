// One tank per voicing on noise: nanoseconds per stereo sample and the share
// of one core that real-time processing at the rate takes.
#include "engine/DecayModel.h"
#include "engine/EngineParams.h"
#include "engine/Tank.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
using namespace quorvane::space::engines;

void tankProcess (benchmark::State& state)
{
    const int tank = static_cast<int> (state.range (0));
    const double sampleRate = static_cast<double> (state.range (1));
    const int block = static_cast<int> (state.range (2));

    EngineParams p;
    p.mode = static_cast<float> (tank);
    TankSettings s;
    s.predelayMs = p.predelay;
    s.lowCutHz = p.effectiveLowCut();
    s.dampingHz = dampingFrequency (tank, p.tone);

    Tank t;
    t.build (sampleRate, voicingFor (tank));
    t.apply (s, p.decayGain (tank));

    // inL is initialised first, so the three later vectors can take their length from it.
    std::vector<float> inL (static_cast<std::size_t> (block)), inR (inL.size()), outL (inL.size()), outR (inL.size());
    // A fixed seed gives each run the same noise, drawn once so that the generator stays out of
    // the timing.
    std::mt19937 rng (1);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    for (std::size_t i = 0; i < inL.size(); ++i)
    {
        inL[i] = noise (rng);
        inR[i] = noise (rng);
    }

    for (auto _ : state)
    {
        t.process (inL.data(), inR.data(), outL.data(), outR.data(), block);
        benchmark::DoNotOptimize (outL.data());
        benchmark::ClobberMemory();
    }

    const double samples = static_cast<double> (state.iterations()) * block;
    // kIsRate divides by the seconds taken and kInvert takes the reciprocal, leaving seconds /
    // (samples * 1e-9). With 1,000,000 samples in 0.05 s that is 1 / 0.02 = 50 ns.
    state.counters["ns_per_sample"] =
        benchmark::Counter (samples * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // samples / sampleRate is the length of the audio in seconds. 480,000 samples at 48000 are 10
    // s; if they take 0.05 s, 10 * 0.01 / 0.05 = 2 inverts to 0.5 percent.
    state.counters["core_percent"] =
        benchmark::Counter (samples / sampleRate * 1e-2, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (tankProcess)
    ->ArgNames ({ "tank", "rate", "block" })
    ->ArgsProduct ({ { 0, 1, 2, 3 }, { 48000, 96000 }, { 256 } })
    ->Unit (benchmark::kMicrosecond);
