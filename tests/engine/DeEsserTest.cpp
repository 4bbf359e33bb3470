/*
 * Checks a de-esser first by its static gain curve, then by its behaviour over time, at 48 kHz and
 * on one channel except where channel counts are tested. The helpers build a setting, a sine and
 * an RMS value, and run() overwrites the signal in place, so tests that compare with the input
 * copy it first. The calls go prepare, configure, process; gainDb and levelDb are then read as the
 * state the last block left behind.
 */
#include "engine/DeEsser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using quorvane::space::engines::DeEssConfig;
using quorvane::space::engines::DeEsser;

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double fs = 48000.0;

// The band is 5 to 9 kHz: its centre is the geometric mean, about 6708 Hz, and q is centre over
// width, about 1.68. The ratio of 4 gives 1 - 1/4 = 0.75 dB of reduction per dB over the
// threshold.
DeEssConfig sibilanceConfig (double thresholdDb, double rangeDb)
{
    DeEssConfig c;
    c.centreHz = std::sqrt (5000.0 * 9000.0);
    c.q = c.centreHz / 4000.0;
    c.thresholdDb = thresholdDb;
    c.ratio = 4.0;
    c.kneeDb = 6.0;
    c.rangeDb = rangeDb;
    c.attackMs = 1.0;
    c.releaseMs = 80.0;
    return c;
}

std::vector<float> sine (double hz, double amplitude, int n)
{
    std::vector<float> x ((size_t)n);
    for (int i = 0; i < n; ++i)
        x[(size_t)i] = (float)(amplitude * std::sin (2.0 * pi * hz * i / fs));
    return x;
}

// Needs from < x.size(), or the divisor is zero or wraps around.
double rms (const std::vector<float>& x, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += (double)x[i] * x[i];
    return std::sqrt (sum / (double)(x.size() - from));
}

/** Runs a mono signal through the de-esser in blocks of 64. */
void run (DeEsser& d, std::vector<float>& x)
{
    // The last block is shorter when the length is no multiple of 64: 4000 samples end in a block
    // of 32. A failed ASSERT leaves this helper, not the test that called it.
    for (size_t o = 0; o < x.size(); o += 64)
    {
        float* channel = x.data() + o;
        ASSERT_TRUE (d.process (&channel, 1, (int)std::min<size_t> (64, x.size() - o)));
    }
}
} // namespace

TEST (DeEsser, PrepareRejectsChannelCountsOutsideOneToSixteen)
{
    for (int channels : { 0, -1, 17 })
    {
        DeEsser d;
        EXPECT_FALSE (d.prepare (fs, channels)) << channels;
        std::vector<float> x { 0.5f, -0.5f };
        float* channel = x.data();
        // After a rejected prepare, process must refuse as well and leave the buffer as it was.
        EXPECT_FALSE (d.process (&channel, 1, 2));
        EXPECT_EQ (x[0], 0.5f);
    }

    DeEsser d;
    ASSERT_TRUE (d.prepare (fs, 2));
    std::vector<float> a (4, 0.1f), b (4, 0.1f), c (4, 0.1f);
    float* three[] = { a.data(), b.data(), c.data() };
    EXPECT_FALSE (d.process (three, 3, 4));
    EXPECT_FALSE (d.process (three, -1, 4));
    EXPECT_TRUE (d.process (three, 2, 4));
}

TEST (DeEsser, SoftKneeFollowsRatioKneeAndRange)
{
    DeEsser d;
    ASSERT_TRUE (d.prepare (fs, 1));
    d.configure (sibilanceConfig (-45.0, 12.0));

    struct Case
    {
        double levelDb, reductionDb;
    };
    // The knee spans -48 to -42 dB. Inside it the reduction is 0.75 * (level + 48)^2 / 12, which
    // at -42 gives 0.75 * 3 and so meets the straight line above the knee.
    const Case cases[] = {
        { -60.0, 0.0 },
        { -48.0, 0.0 },                  // at the knee's lower edge
        { -45.0, -(9.0 / 12.0) * 0.75 }, // at the threshold: 0.5625 dB
        { -42.0, -3.0 * 0.75 },          // at the knee's upper edge
        { -35.0, -10.0 * 0.75 },
        { -25.0, -12.0 }, // 15 dB limited by the range
        { 40.0, -12.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (d.softKnee (c.levelDb), c.reductionDb, 1e-12) << c.levelDb;

    auto hardKnee = sibilanceConfig (-45.0, 24.0);
    // The knee's quadratic divides by the width, so zero needs its own path: 5 dB over gives 5 *
    // 0.75 = 3.75 dB.
    hardKnee.kneeDb = 0.0;
    d.configure (hardKnee);
    EXPECT_EQ (d.softKnee (-45.5), 0.0);
    EXPECT_NEAR (d.softKnee (-40.0), -3.75, 1e-12);

    d.configure (sibilanceConfig (-45.0, 0.0));
    EXPECT_EQ (d.softKnee (0.0), 0.0);
}

TEST (DeEsser, SteadySibilanceSettlesAtTheKneeReductionLimitedByTheRange)
{
    // A sine at the band centre whose level (RMS) is 20 dB above -45 dB:
    // 0.75 x 20 = 15 dB of reduction, limited to 12 dB by the usual range.
    struct Case
    {
        double rangeDb, expectedDb;
    };
    for (const Case c : { Case { 12.0, -12.0 }, Case { 24.0, -15.0 } })
    {
        DeEsser d;
        ASSERT_TRUE (d.prepare (fs, 1));
        const auto config = sibilanceConfig (-45.0, c.rangeDb);
        d.configure (config);

        // sqrt(2) turns the RMS of -25 dB into the sine's peak, about 0.0795.
        const double amplitude = std::sqrt (2.0) * std::pow (10.0, -25.0 / 20.0);
        auto x = sine (config.centreHz, amplitude, 24000);
        const auto input = x;
        run (d, x);

        EXPECT_NEAR (d.gainDb, c.expectedDb, 0.3) << c.rangeDb;
        EXPECT_NEAR (d.levelDb, -25.0, 0.5);
        // Measures the second half, after 250 ms of settling.
        const double cutDb = 20.0 * std::log10 (rms (x, 12000) / rms (input, 12000));
        EXPECT_NEAR (cutDb, c.expectedDb, 0.5) << c.rangeDb;
    }
}

TEST (DeEsser, WithoutRangeThePassIsBitExact)
{
    DeEsser d;
    ASSERT_TRUE (d.prepare (fs, 1));
    // The sine is far above -60 dB, so the zero range alone must prevent a reduction.
    d.configure (sibilanceConfig (-60.0, 0.0));
    auto x = sine (7000.0, 0.9, 4800);
    const auto input = x;
    run (d, x);
    EXPECT_EQ (x, input);
    EXPECT_EQ (d.gainDb, 0.0f);
}

TEST (DeEsser, ReductionReleasesWhenTheRangeDropsToZero)
{
    DeEsser d;
    ASSERT_TRUE (d.prepare (fs, 1));
    d.configure (sibilanceConfig (-45.0, 12.0));
    auto loud = sine (6700.0, 0.3, 9600);
    run (d, loud);
    ASSERT_LT (d.gainDb, -10.0f);

    // Configuring a running de-esser must keep its present gain, so that the release starts from
    // the reduction already reached.
    d.configure (sibilanceConfig (-45.0, 0.0));
    auto tenMs = sine (6700.0, 0.3, 480);
    run (d, tenMs);
    EXPECT_LT (d.gainDb, -5.0f); // an 80 ms release, not a jump

    // One second is 12.5 times the release time.
    auto more = sine (6700.0, 0.3, 48000);
    run (d, more);
    EXPECT_GT (d.gainDb, -0.01f);
}

TEST (DeEsser, ResetRestoresTheFreshState)
{
    DeEsser fresh, used;
    ASSERT_TRUE (fresh.prepare (fs, 1));
    ASSERT_TRUE (used.prepare (fs, 1));
    fresh.configure (sibilanceConfig (-45.0, 12.0));
    used.configure (sibilanceConfig (-45.0, 12.0));

    auto burst = sine (7000.0, 0.5, 4000);
    run (used, burst);
    used.reset();
    EXPECT_EQ (used.gainDb, 0.0f);
    EXPECT_NEAR (used.levelDb, -180.0f, 1e-3);

    // Exact equality exposes leftover state that gainDb and levelDb do not show.
    auto a = sine (6000.0, 0.2, 3000);
    auto b = a;
    run (fresh, a);
    run (used, b);
    EXPECT_EQ (a, b);
}
