// The analysers as the graph draws them: bandPowers at the drawn points, and
// the levels kept only where band queries read, against an analyser that
// keeps every bin and is asked band by band.

#include "analysis/SpectrumAnalyser.h"
#include "TestNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using reverb::SpectrumAnalyser;

namespace
{
constexpr int full = SpectrumAnalyser::capacity;

std::vector<float> noise (unsigned seed, float amplitude) { return analysis_test::noise (seed, amplitude, full); }

std::vector<float> sine (double hz, double rate, float amplitude)
{
    std::vector<float> x (full);
    for (int i = 0; i < full; ++i)
        x[(size_t)i] = amplitude * (float)std::sin (2.0 * M_PI * hz * i / rate);
    return x;
}

// The graph's points: logarithmic from 20 Hz to the top of its axis.
std::vector<double> drawnPoints (int count, double rate)
{
    const double top = std::min (rate / 2.0, 20000.0);
    std::vector<double> f ((size_t)count + 1);
    for (int i = 0; i <= count; ++i)
        f[(size_t)i] = 20.0 * std::pow (top / 20.0, (double)i / count);
    return f;
}

// Every frequency a query can name, a little over 1/100 octave apart, with
// the top of the spectrum itself.
std::vector<double> everyBand (double rate)
{
    std::vector<double> f;
    for (double hz = 5.0; hz < rate / 2.0; hz *= 1.007)
        f.push_back (hz);
    f.push_back (rate / 2.0);
    return f;
}

struct Pair
{
    std::unique_ptr<SpectrumAnalyser> drawn = reverb::makeSpectrumAnalyser();
    std::unique_ptr<SpectrumAnalyser> eager = reverb::makeSpectrumAnalyser();

    void both (const std::function<void (SpectrumAnalyser&)>& step)
    {
        step (*drawn);
        step (*eager);
    }

    void pull (const std::vector<float>& x, int fresh, int length = full)
    {
        both ([&] (SpectrumAnalyser& a) { a.pull (x.data(), length, a.snapshotOrder(), fresh); });
    }

    // The drawn analyser read as the graph reads it, against the eager one
    // asked band by band: the same values at the points and everywhere else.
    void expectSame (const std::vector<double>& points, double rate, const std::string& when)
    {
        for (const double* drawnPrefix : { drawn->averagePrefix, drawn->peakPrefix })
        {
            const double* eagerPrefix = drawnPrefix == drawn->averagePrefix ? eager->averagePrefix : eager->peakPrefix;
            std::vector<double> out (points.size(), -1.0);
            drawn->bandPowers (drawnPrefix, points.data(), (int)points.size(), rate, out.data());
            for (size_t i = 0; i < points.size(); ++i)
                ASSERT_EQ (out[i], eager->bandPower (eagerPrefix, points[i], rate)) << when << " at " << points[i];
            for (const double f : everyBand (rate))
                ASSERT_EQ (drawn->bandPower (drawnPrefix, f, rate), eager->bandPower (eagerPrefix, f, rate))
                    << when << " at " << f;
        }
        // Averages and peaks at once read the same, past the planned points too.
        auto more = points;
        while (more.size() <= (std::size_t)SpectrumAnalyser::maxBandPoints)
            more.insert (more.end(), points.begin(), points.end());
        std::vector<double> averages (more.size(), -1.0), peaks (more.size(), -1.0);
        drawn->bandPowerPair (more.data(), (int)more.size(), rate, averages.data(), peaks.data());
        for (size_t i = 0; i < more.size(); ++i)
        {
            ASSERT_EQ (averages[i], eager->bandPower (eager->averagePrefix, more[i], rate))
                << when << " at " << more[i];
            ASSERT_EQ (peaks[i], eager->bandPower (eager->peakPrefix, more[i], rate)) << when << " at " << more[i];
        }
    }
};
} // namespace

TEST (DrawnBands, EqualBandByBandQueriesThroughEveryChange)
{
    const auto loud = noise (1, 0.8f), soft = noise (2, 0.05f);
    const std::vector<float> quiet (full, 0.0f);

    struct Step
    {
        const char* name;
        std::function<void (Pair&)> run;
    };
    const Step steps[] = {
        { "first snapshot", [&] (Pair& p) { p.pull (loud, full); } },
        { "refreshes", [&] (Pair& p) { for (int i = 0; i < 4; ++i) p.pull (i % 2 == 0 ? soft : loud, 1600); } },
        { "idle, the average falling",
          [&] (Pair& p) { for (int i = 0; i < 18; ++i) p.both ([] (SpectrumAnalyser& a) { a.idle(); }); } },
        { "restart, before the next snapshot", [&] (Pair& p) { p.both ([] (SpectrumAnalyser& a) { a.restart(); }); } },
        { "restart, then a snapshot", [&] (Pair& p) { p.pull (soft, 1600); } },
        { "a short snapshot: the long transform holds no data",
          [&] (Pair& p) {
              p.both ([] (SpectrumAnalyser& a) { a.restart(); });
              p.pull (loud, full, 4096);
          } },
        { "full again", [&] (Pair& p) { p.pull (soft, 1600); } },
        { "silence until nothing is left", [&] (Pair& p) { for (int i = 0; i < 400; ++i) p.pull (quiet, 1600); } },
        { "sound after silence", [&] (Pair& p) { p.pull (loud, 1600); } },
        { "other orders, as many slots holding data as before",
          [&] (Pair& p) {
              const int orders[] = { 13, 11, 9 };
              p.both ([&] (SpectrumAnalyser& a) { a.configure (orders, 3); });
              p.pull (loud, full);
          } },
        { "restart once more", [&] (Pair& p) { p.both ([] (SpectrumAnalyser& a) { a.restart(); }); } },
        { "four orders, no slot holding data as before",
          [&] (Pair& p) {
              const int orders[] = { 13, 11, 9, 8 };
              p.both ([&] (SpectrumAnalyser& a) { a.configure (orders, 4); });
          } },
        { "four orders, snapshots", [&] (Pair& p) { for (int i = 0; i < 3; ++i) p.pull (i == 1 ? soft : loud, 1600); } },
        { "the shipped orders again",
          [&] (Pair& p) {
              const int orders[] = { 14, 12, 10 };
              p.both ([&] (SpectrumAnalyser& a) { a.configure (orders, 3); });
              p.pull (loud, full);
              p.pull (soft, 1600);
          } },
    };
    struct Drawing
    {
        int points;
        double rate;
    };
    // The usual width, the narrowest and more points than a plan holds; at
    // 44.1 kHz the axis ends at 20 kHz below the spectrum's top, at 32 kHz at
    // the top itself.
    const Drawing drawings[] = { { 900, 48000.0 }, { 256, 44100.0 }, { 1500, 96000.0 }, { 900, 32000.0 } };
    for (const auto& d : drawings)
    {
        Pair pair;
        const auto points = drawnPoints (d.points, d.rate);
        pair.expectSame (points, d.rate, "before any snapshot");
        for (const auto& step : steps)
        {
            step.run (pair);
            pair.expectSame (points, d.rate, std::string (step.name) + ", " + std::to_string (d.points) + " points at " +
                                                 std::to_string ((int)d.rate));
        }
        // Another sample rate and width on the same analysers, as when the
        // stream changes under an open editor.
        const auto other = drawnPoints (600, 88200.0);
        pair.pull (soft, 1600);
        pair.expectSame (other, 88200.0, "drawn at another rate");
        pair.expectSame (points, 2.0 * d.rate, "the same points at twice the rate");
        pair.pull (loud, 1600);
        pair.expectSame (points, d.rate, "and back");
    }
}

TEST (DrawnBands, ReadableBinsThatASettingAddsStartAfresh)
{
    // Twice the bins before a shorter transform takes over: the long
    // transform now serves up to 1622 Hz at 48 kHz, where a drawn analyser
    // kept no levels so far.
    constexpr double rate = 48000.0;
    const auto points = drawnPoints (900, rate);
    std::vector<double> out (points.size());
    Pair pair;
    pair.drawn->bandPowers (pair.drawn->averagePrefix, points.data(), (int)points.size(), rate, out.data());
    const auto before = noise (4, 0.5f), after = sine (1300.0, rate, 0.3f);
    for (int i = 0; i < 5; ++i)
        pair.pull (before, 1600);
    pair.both ([] (SpectrumAnalyser& a) { a.minBandBins = 4.0; });
    pair.pull (after, 1600);

    auto firstLook = reverb::makeSpectrumAnalyser();
    firstLook->minBandBins = 4.0;
    firstLook->pull (after.data(), full, 14, 1600);
    int compared = 0;
    for (double f = 1100.0; f < 1600.0; f *= 1.01, ++compared)
    {
        for (const bool peaks : { false, true })
        {
            const auto prefix = [&] (const SpectrumAnalyser& a) { return peaks ? a.peakPrefix : a.averagePrefix; };
            // The sums below the band differ, so only up to their rounding.
            const double drawn = pair.drawn->bandPower (prefix (*pair.drawn), f, rate);
            const double fresh = firstLook->bandPower (prefix (*firstLook), f, rate);
            ASSERT_NEAR (drawn, fresh, fresh * 1e-6) << f << " peaks " << peaks;
            // The eager analyser blends in the noise from before.
            const double eager = pair.eager->bandPower (prefix (*pair.eager), f, rate);
            ASSERT_GT (std::fabs (eager - drawn), 0.1 * std::max (eager, drawn)) << f << " peaks " << peaks;
        }
    }
    EXPECT_GT (compared, 30);
    // Where levels were kept all along, both still agree.
    for (const double f : { 100.0, 700.0, 15000.0 })
        EXPECT_EQ (pair.drawn->bandPower (pair.drawn->averagePrefix, f, rate),
                   pair.eager->bandPower (pair.eager->averagePrefix, f, rate))
            << f;
}

TEST (DrawnBands, BadArgumentsWriteNothingOrZero)
{
    auto a = reverb::makeSpectrumAnalyser();
    const auto x = noise (5, 0.5f);
    a->pull (x.data(), full, 14, full);
    const double f[] = { 0.0, -5.0, 30000.0, std::nan (""), 1000.0 };
    double out[5] = { 7, 7, 7, 7, 7 };
    a->bandPowers (a->averagePrefix, f, 0, 48000.0, out);
    a->bandPowers (a->averagePrefix, nullptr, 5, 48000.0, out);
    a->bandPowers (a->averagePrefix, f, 5, 48000.0, nullptr);
    double peaks[5] = { 7, 7, 7, 7, 7 };
    a->bandPowerPair (f, 0, 48000.0, out, peaks);
    a->bandPowerPair (nullptr, 5, 48000.0, out, peaks);
    a->bandPowerPair (f, 5, 48000.0, nullptr, peaks);
    a->bandPowerPair (f, 5, 48000.0, out, nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (out[i] + peaks[i], 14.0);
    a->bandPowers (a->averagePrefix, f, 5, 48000.0, out);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (out[i], 0.0) << f[i];
    EXPECT_GT (out[4], 0.0);
    a->bandPowers (a->averagePrefix, f, 5, std::nan (""), out);
    for (const double v : out)
        EXPECT_EQ (v, 0.0);
}
