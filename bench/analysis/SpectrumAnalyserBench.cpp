/*
 * Times the spectrum analyser three ways: pulling samples into it, querying band powers from it,
 * and constructing it. The pulls and queries share one repeatable test signal, built before the
 * timed loop so that its cost stays out of the result.
 */
#include "analysis/SpectrumAnalyser.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

std::vector<float> testSignal()
{
    std::vector<float> x (reverb::SpectrumAnalyser::capacity);
    unsigned state = 1;
    for (size_t i = 0; i < x.size(); ++i)
    {
        // The fixed seed and the wrapping unsigned arithmetic give the same noise on every run.
        // The top 24 bits scale to 0..1, so the noise stays within 0.05 of the sine.
        state = state * 1664525u + 1013904223u;
        x[i] = 0.5f * (float)std::sin (i * 0.05) + (float)((state >> 8) / double (1 << 24) - 0.5) * 0.1f;
    }
    return x;
}

// The editor's refresh: one pull for each of its three analysers.
void threePulls (benchmark::State& state)
{
    const int fresh = (int)state.range (0);
    const auto x = testSignal();
    std::unique_ptr<reverb::SpectrumAnalyser> analysers[3] = { reverb::makeSpectrumAnalyser(),
                                                               reverb::makeSpectrumAnalyser(),
                                                               reverb::makeSpectrumAnalyser() };
    for (auto _ : state)
        for (auto& a : analysers)
            benchmark::DoNotOptimize (a->pull (x.data(), (int)x.size(), 14, fresh));
}
BENCHMARK (threePulls)->Arg (1600)->Arg (16384)->Unit (benchmark::kMicrosecond);

// The graph's queries of one refresh: 1000 bands spread over the audio range.
void thousandBandQueries (benchmark::State& state)
{
    const auto x = testSignal();
    auto a = reverb::makeSpectrumAnalyser();
    // Pulled once ahead of the loop, so that just the queries are timed.
    a->pull (x.data(), (int)x.size(), 14, (int)x.size());
    for (auto _ : state)
    {
        double sum = 0.0;
        // Logarithmic steps from 20 Hz at i = 0 to 20 kHz at i = 999; the pow call is timed too.
        for (int i = 0; i < 1000; ++i)
            sum +=
                a->bandPower (i % 2 == 0 ? a->averagePrefix : a->peakPrefix, 20.0 * std::pow (1000.0, i / 999.0), rate);
        benchmark::DoNotOptimize (sum);
    }
}
BENCHMARK (thousandBandQueries)->Unit (benchmark::kMicrosecond);

void configureShipped (benchmark::State& state)
{
    // The returned analyser dies within the iteration, so its destruction counts as well.
    for (auto _ : state)
        benchmark::DoNotOptimize (reverb::makeSpectrumAnalyser());
}
BENCHMARK (configureShipped)->Unit (benchmark::kMillisecond);
} // namespace
