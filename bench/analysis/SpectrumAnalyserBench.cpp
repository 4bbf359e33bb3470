#include "analysis/SpectrumAnalyser.h"

#include <benchmark/benchmark.h>

#include <array>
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

// The graph's points: 901 frequencies from 20 Hz to 20 kHz, as the editor
// draws them at its usual width.
std::vector<double> drawnFrequencies()
{
    std::vector<double> f (901);
    for (size_t i = 0; i < f.size(); ++i)
        f[i] = 20.0 * std::pow (1000.0, (double)i / 900.0);
    return f;
}

using Analysers = std::array<std::unique_ptr<reverb::SpectrumAnalyser>, 3>;

Analysers threeAnalysers()
{
    return { reverb::makeSpectrumAnalyser(), reverb::makeSpectrumAnalyser(), reverb::makeSpectrumAnalyser() };
}

// Once the graph has asked for its points, an analyser keeps levels only
// where band queries read them.
void drawOnce (const Analysers& analysers)
{
    const auto f = drawnFrequencies();
    std::vector<double> out (f.size());
    for (const auto& a : analysers)
        a->bandPowers (a->averagePrefix, f.data(), (int)f.size(), rate, out.data());
}

// The editor's refresh: one pull for each of its three analysers; the
// second argument 1 for analysers that the graph draws.
void threePulls (benchmark::State& state)
{
    const int fresh = (int)state.range (0);
    const auto x = testSignal();
    auto analysers = threeAnalysers();
    if (state.range (1) != 0)
        drawOnce (analysers);
    for (auto _ : state)
        for (auto& a : analysers)
            benchmark::DoNotOptimize (a->pull (x.data(), (int)x.size(), 14, fresh));
}
BENCHMARK (threePulls)->Args ({ 1600, 0 })->Args ({ 1600, 1 })->Args ({ 16384, 0 })->Args ({ 16384, 1 })->Unit (
    benchmark::kMicrosecond);

// All the analysis of one refresh in the open editor: the three pulls, the
// graph's five curves at 901 points, the balance strip's 2 x 61 bands.
void editorRefresh (benchmark::State& state)
{
    const auto x = testSignal();
    const auto f = drawnFrequencies();
    std::vector<double> out (f.size());
    auto analysers = threeAnalysers();
    for (auto _ : state)
    {
        for (auto& a : analysers)
            a->pull (x.data(), (int)x.size(), 14, 1600);
        double sum = 0.0;
        for (int i = 0; i < 5; ++i)
        {
            const auto& a = *analysers[(size_t)(i + 1) / 2];
            a.bandPowers (i % 2 == 0 ? a.averagePrefix : a.peakPrefix, f.data(), (int)f.size(), rate, out.data());
            sum += out[450];
        }
        for (int band = 0; band < 61; ++band)
            for (int k = 0; k < 2; ++k)
                sum += analysers[(size_t)k]->bandPower (analysers[(size_t)k]->averagePrefix,
                                                        20.0 * std::pow (1000.0, band / 60.0), rate);
        benchmark::DoNotOptimize (sum);
    }
}
BENCHMARK (editorRefresh)->Unit (benchmark::kMicrosecond);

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

// The same 1000 bands read from the plan of bandPowers.
void thousandPlannedBands (benchmark::State& state)
{
    const auto x = testSignal();
    auto a = reverb::makeSpectrumAnalyser();
    a->pull (x.data(), (int)x.size(), 14, (int)x.size());
    std::vector<double> f (1000), out (1000);
    for (int i = 0; i < 1000; ++i)
        f[(size_t)i] = 20.0 * std::pow (1000.0, i / 999.0);
    for (auto _ : state)
    {
        a->bandPowers (a->averagePrefix, f.data(), 1000, rate, out.data());
        benchmark::DoNotOptimize (out.data());
    }
}
BENCHMARK (thousandPlannedBands)->Unit (benchmark::kMicrosecond);

void configureShipped (benchmark::State& state)
{
    // The returned analyser dies within the iteration, so its destruction counts as well.
    for (auto _ : state)
        benchmark::DoNotOptimize (reverb::makeSpectrumAnalyser());
}
BENCHMARK (configureShipped)->Unit (benchmark::kMillisecond);
} // namespace
