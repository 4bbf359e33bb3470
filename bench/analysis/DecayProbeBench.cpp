#include "analysis/DecayProbe.h"

#include <benchmark/benchmark.h>

namespace
{
using quorvane::space::engines::EngineParams;
using reverb::DecayProbe;

// One probe measured once for every curve benchmark.
const DecayProbe& measuredProbe()
{
    static DecayProbe probe;
    static const bool measured = (probe.run(), true);
    (void)measured;
    return probe;
}

// The editor's refresh rebuilds the curve for the current settings.
void curveFor (benchmark::State& state)
{
    const DecayProbe& probe = measuredProbe();
    EngineParams p;
    p.mode = (float)state.range (0);
    p.tone = 1850.0f; // below every shaped tank's floor: the slower path with two estimates
    for (auto _ : state)
        benchmark::DoNotOptimize (probe.curveFor (p, 48000.0));
}
BENCHMARK (curveFor)->DenseRange (0, 3)->Unit (benchmark::kMicrosecond);

// The worker's whole measurement: twelve renders through the real engine.
void probeRun (benchmark::State& state)
{
    for (auto _ : state)
    {
        DecayProbe probe;
        probe.run();
        benchmark::DoNotOptimize (probe.isReady());
    }
}
BENCHMARK (probeRun)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();
} // namespace
