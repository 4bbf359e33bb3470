// The analysers run in every editor refresh and must not allocate once
// configured.

#include "analysis/SpectrumAnalyser.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using test_support::AllocationCount;

TEST (SpectrumAnalyser, NeverAllocatesAfterConfigure)
{
    auto analyser = reverb::makeSpectrumAnalyser();
    std::vector<float> x (reverb::SpectrumAnalyser::capacity);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (float)std::sin (0.01 * (double)i);

    // Counting starts once the analyser and the input exist, so only the refreshes below are
    // measured.
    AllocationCount count (AllocationCount::Threads::all);
    double sum = 0.0;
    for (int refresh = 0; refresh < 60; ++refresh)
    {
        // Refreshes 4, 9, 14 and so on idle. Among the others, order 12 differs from the 14 the
        // analyser expects, so the path that drops a snapshot is counted too.
        if (refresh % 5 == 4)
            analyser->idle();
        else
            analyser->pull (x.data(), (int)x.size(), refresh % 7 == 0 ? 12 : 14, 400 * refresh);
        for (double f = 20.0; f < 24000.0; f *= 1.05)
            sum += analyser->bandPower (analyser->averagePrefix, f, 48000.0) +
                   analyser->bandPower (analyser->peakPrefix, f, 48000.0);
    }
    EXPECT_EQ (count.allocations(), 0);
    EXPECT_EQ (count.releases(), 0);
    // A positive sum shows that the queries read real spectra and not silence.
    EXPECT_GT (sum, 0.0);
}

TEST (SpectrumAnalyser, DrawnBandsNeverAllocate)
{
    auto analyser = reverb::makeSpectrumAnalyser();
    std::vector<float> x (reverb::SpectrumAnalyser::capacity);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (float)std::sin (0.01 * (double)i);
    // More points than a plan holds, at two rates: plans made anew and the
    // points beyond them read one by one.
    std::vector<double> points (1500), out (points.size()), peaks (points.size());
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = 20.0 * std::pow (1000.0, (double)i / (double)(points.size() - 1));

    AllocationCount count (AllocationCount::Threads::all);
    for (int refresh = 0; refresh < 20; ++refresh)
    {
        if (refresh % 5 == 4)
            analyser->idle();
        else
            analyser->pull (x.data(), (int)x.size(), 14, 1600);
        const double rate = refresh % 3 == 0 ? 44100.0 : 48000.0;
        analyser->bandPowers (analyser->averagePrefix, points.data(), (int)points.size(), rate, out.data());
        analyser->bandPowers (analyser->peakPrefix, points.data(), (int)points.size(), rate, out.data());
        analyser->bandPowerPair (points.data(), (int)points.size(), rate, out.data(), peaks.data());
    }
    EXPECT_EQ (count.allocations(), 0);
    EXPECT_EQ (count.releases(), 0);
    EXPECT_GT (out[700], 0.0);
}
