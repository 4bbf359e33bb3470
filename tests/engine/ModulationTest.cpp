/*
 * Checks the parts that move values over time: the smoothing coefficient, a block-wise glide, a
 * per-sample ramp, a crossfade between filter slopes, and random modulators alone and in a bank.
 * Common to them is that motion ends exactly on its target or repeats exactly after a restart, so
 * many comparisons allow no tolerance. Bad rates and times must yield usable values rather than
 * NaN. The lone modulator is tested before the bank, for which it is the reference.
 */
#include "engine/Glide.h"
#include "engine/Ramp.h"
#include "engine/RandomLfo.h"
#include "engine/SlopeFader.h"
#include "engine/TimeCoefficient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace quorvane::space::engines;

TEST (TimeCoefficient, CornerCases)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The coefficient is e^(-1/n) with n the time in samples: 10 ms at 48 kHz is 480, 80 ms at
    // 44.1 kHz is 3528. Invalid input gives 0, which means no smoothing. A huge time is held at
    // the largest float below 1, because a coefficient of 1 would never move.
    const struct
    {
        double fs, ms;
        float expected;
    } cases[] = {
        { 48000.0, 0.0, 0.0f },
        { 0.0, 10.0, 0.0f },
        { -48000.0, 10.0, 0.0f },
        { 48000.0, -5.0, 0.0f },
        { nan, 10.0, 0.0f },
        { 48000.0, inf, 0.0f },
        { 48000.0, 1e12, 0.99999994f },
        { 48000.0, 1e-9, 0.0f }, // e^(-1/(fs t)) underflows
        { 48000.0, 10.0, static_cast<float> (std::exp (-1.0 / 480.0)) },
        { 44100.0, 80.0, static_cast<float> (std::exp (-1.0 / 3528.0)) },
    };
    for (auto c : cases)
        EXPECT_EQ (timeCoefficient (c.fs, c.ms), c.expected) << c.fs << " " << c.ms;
}

TEST (Glide, ReachesEveryTargetExactlyWithoutOvershoot)
{
    const struct
    {
        double from, to, ms;
    } cases[] = {
        { 0.0, 1.0, 30.0 }, { 120.0, 300.0, 30.0 }, { 1.0, 0.99999, 8.0 }, { 5000.0, 20.0, 30.0 }, { 0.0, 1e-20, 30.0 },
    };
    for (auto c : cases)
    {
        Glide g;
        g.setTime (48000.0, c.ms);
        g.current = c.from;
        g.target = c.to;
        int blocks = 0;
        double previous = c.from;
        // The block limit ends the loop if a glide never lands exactly on its target.
        while (g.current != g.target && blocks < 100000)
        {
            g.advance (64);
            ++blocks;
            // The distance to the target may not grow from one block to the next.
            EXPECT_LE (std::fabs (g.current - c.to), std::fabs (previous - c.to));
            previous = g.current;
        }
        EXPECT_EQ (g.current, c.to) << c.from << " -> " << c.to;
        EXPECT_LT (blocks, 5000);
    }
}

TEST (Glide, ZeroTimeJumpsAndZeroBlocksStay)
{
    Glide g;
    g.setTime (48000.0, 0.0);
    g.current = 3.0;
    g.target = 7.0;
    // Even with a time of zero, a block of no samples must not move the value.
    EXPECT_EQ (g.advance (0), 3.0);
    EXPECT_EQ (g.advance (64), 7.0);
}

TEST (Ramp, LastStepLandsExactlyOnTheTarget)
{
    Ramp r;
    r.setSteps (960);
    r.setTarget (0.1f);
    float previous = r.current;
    // Steps 1 to 959 must rise strictly. The last one has to set the target itself, since 960
    // rounded additions need not add up to exactly 0.1f.
    for (int i = 0; i < 959; ++i)
    {
        const float v = r.next();
        EXPECT_GT (v, previous);
        previous = v;
    }
    EXPECT_EQ (r.next(), 0.1f);
    EXPECT_EQ (r.stepsLeft, 0);
    EXPECT_EQ (r.next(), 0.1f);
}

TEST (Ramp, IgnoresNonFiniteAndNegligibleTargets)
{
    Ramp r;
    r.setSteps (10);
    r.setTarget (1.0f);
    r.next();
    const float midway = r.current;
    // In float, 1.0f + 1e-8f rounds to 1.0f, so the last case sets the present target again. That
    // must not restart the count, which stands at 9 after one of 10 steps.
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), 1.0f + 1e-8f })
    {
        r.setTarget (bad);
        EXPECT_EQ (r.target, 1.0f);
        EXPECT_EQ (r.stepsLeft, 9);
        EXPECT_EQ (r.current, midway);
    }
    for (int i = 0; i < 9; ++i)
        r.next();
    EXPECT_EQ (r.current, 1.0f);
}

TEST (Ramp, WithoutStepsItJumps)
{
    Ramp r;
    // No step count has been set yet, so the target is taken at once.
    r.setTarget (0.5f);
    EXPECT_EQ (r.current, 0.5f);
    EXPECT_EQ (r.stepsLeft, 0);
    r.setSteps (4);
    r.setTarget (0.0f);
    // Skipping past the end must stop at the target: 100 is more than the 4 steps left.
    r.skip (100);
    EXPECT_EQ (r.current, 0.0f);
}

namespace
{
// The true argument selects the slope at once, without a crossfade.
SlopeFader fader48k (int slopeDb)
{
    SlopeFader f;
    f.prepare (48000.0);
    f.select (slopeDb, true);
    return f;
}
} // namespace

TEST (SlopeFader, MapsSlopesToIndexes)
{
    const struct
    {
        // Slopes other than 6, 12 and 24 fall back to index 0. The candidates 10 to 13 make the
        // mix reveal which index is heard.
        int slope, index;
    } cases[] = { { 6, 1 }, { 12, 2 }, { 24, 3 }, { 0, 0 }, { 18, 0 }, { -6, 0 } };
    for (auto c : cases)
    {
        auto f = fader48k (c.slope);
        EXPECT_EQ (f.index, c.index) << c.slope;
        EXPECT_TRUE (f.settled);
        EXPECT_EQ (f.mix ({ 10.0f, 11.0f, 12.0f, 13.0f }), 10.0f + c.index);
    }
}

TEST (SlopeFader, SameSlopeDoesNothingAndANewSlopeCrossfadesWithinTensOfMilliseconds)
{
    auto f = fader48k (12);
    f.select (12, false);
    EXPECT_TRUE (f.settled);
    EXPECT_EQ (f.weights[2], 1.0f);

    f.select (24, false);
    EXPECT_FALSE (f.settled);
    // The old slope yields 1 and the new one -1, so the output crosses a distance of 2 and a jump
    // would show as a large step.
    const std::array<float, 4> candidates { 0.0f, 0.0f, 1.0f, -1.0f };
    float previous = 1.0f;
    float largestStep = 0.0f;
    int samples = 0;
    while (! f.settled && samples < 48000)
    {
        const float y = f.mix (candidates);
        largestStep = std::max (largestStep, std::fabs (y - previous));
        previous = y;
        ++samples;
    }
    EXPECT_TRUE (f.settled);
    EXPECT_LT (samples, 0.04 * 48000);
    EXPECT_GT (samples, 0.01 * 48000);
    EXPECT_LT (largestStep, 0.02f); // 2 / (3 ms at 48 kHz) is about 0.014
    // Once settled, the weights must be exactly 1 and 0, or a trace of the old slope would remain.
    EXPECT_EQ (f.weights[3], 1.0f);
    EXPECT_EQ (f.weights[2], 0.0f);
    EXPECT_EQ (f.mix (candidates), -1.0f);
    EXPECT_TRUE (f.settled);
}

TEST (SlopeFader, PrepareStartsOneHotAtTheGivenIndex)
{
    SlopeFader f;
    f.prepare (0.0, 2); // a bad rate falls back to 48 kHz
    EXPECT_EQ (f.index, 2);
    EXPECT_TRUE (f.settled);
    // The time constant is 3 ms, or 144 samples at the fallback rate.
    EXPECT_FLOAT_EQ (f.coefficient, static_cast<float> (1.0 - std::exp (-1.0 / 144.0)));
    // The NaN sits in an unselected candidate. A weighted sum would spread it, as 0 * NaN is NaN,
    // so a settled fader must return the selected candidate alone.
    EXPECT_EQ (f.mix ({ 1.0f, 2.0f, 3.0f, std::numeric_limits<float>::quiet_NaN() }), 3.0f);
}

TEST (RandomLfo, RestartRepeatsTheSequenceAndStaysWithinRange)
{
    RandomLfo lfo;
    // Segments last 1 to 3 ms, 48 to 144 samples, so the run crosses well over a hundred of them.
    lfo.setup (0x9E3779B9u, 48000.0, 0.001, 0.002);
    std::vector<double> first;
    for (int i = 0; i < 20000; ++i)
    {
        const double v = lfo.next();
        ASSERT_GE (v, -1.0);
        ASSERT_LE (v, 1.0);
        first.push_back (v);
    }
    lfo.restart();
    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ (lfo.next(), first[static_cast<size_t> (i)]) << i;
    EXPECT_EQ (first[0], 0.0); // every run starts from 0
}

TEST (RandomLfo, MovesSmoothlyAndDiffersBetweenSeeds)
{
    RandomLfo a, b;
    a.setup (1u, 48000.0, 0.5, 1.5);
    b.setup (2u, 48000.0, 0.5, 1.5);
    double previous = a.next();
    double largestStep = 0.0;
    bool differ = false;
    // Keeps b level with a, whose first value was taken above, so the loop compares values of the
    // same sample.
    b.next();
    for (int i = 0; i < 200000; ++i)
    {
        const double v = a.next();
        largestStep = std::max (largestStep, std::fabs (v - previous));
        previous = v;
        differ = differ || v != b.next();
    }
    EXPECT_LT (largestStep, 1e-4); // at most 2 * 1.875 / (0.5 s at 48 kHz)
    EXPECT_TRUE (differ);
}

TEST (RandomLfo, SegmentsLastAtLeastOneSample)
{
    const struct
    {
        // These cover zero lengths, bad rates and a length of 4.8e34 samples, which no integer
        // type holds. The length must stay at least 1 for the position within a segment to be
        // defined.
        double fs, minSeconds, rangeSeconds;
    } cases[] = {
        { 48000.0, 0.0, 0.0 },
        { 0.0, 0.0, 1e-9 },
        { std::numeric_limits<double>::quiet_NaN(), 1e-6, 0.0 },
        { 48000.0, 1e30, 0.0 },
    };
    for (auto c : cases)
    {
        RandomLfo lfo;
        lfo.setup (77u, c.fs, c.minSeconds, c.rangeSeconds);
        for (int i = 0; i < 100; ++i)
        {
            const double v = lfo.next();
            ASSERT_TRUE (std::isfinite (v));
            ASSERT_GE (lfo.length, 1);
        }
    }
    RandomLfo fallback;
    fallback.setup (5u, -1.0, 0.001, 0.0);
    EXPECT_EQ (fallback.sampleRate, 48000.0);
    fallback.next();
    // 0.001 s at the fallback rate of 48 kHz is 48 samples; the length is read after next(), which
    // has begun a segment by then.
    EXPECT_EQ (fallback.length, 48);
}

TEST (RandomLfoBank, EachModulatorMatchesALoneOneAcrossSegmentsAndRestarts)
{
    // Segment lengths from one sample to thousands, so that segments end at
    // different times and sometimes together.
    const struct
    {
        std::uint32_t seed;
        double minSeconds, rangeSeconds;
    } settings[] = {
        { 0x9E3779B9u, 0.0, 0.0 },     { 0x7F4A7C15u, 0.0, 1e-4 },  { 3u, 1e-4, 1e-3 },
        { 0xC37D6E4Au, 0.001, 0.002 }, { 0xDEADBEEFu, 0.01, 0.05 }, { 12345u, 0.05, 0.0 },
    };
    constexpr int n = 6;
    RandomLfoBank<n> bank;
    RandomLfo lone[n];
    for (int k = 0; k < n; ++k)
    {
        // Sets up the modulators directly, not through the bank, so bank.restart() has to follow
        // before the first next().
        bank.lfo[k].setup (settings[k].seed, 48000.0, settings[k].minSeconds, settings[k].rangeSeconds);
        lone[k].setup (settings[k].seed, 48000.0, settings[k].minSeconds, settings[k].rangeSeconds);
    }
    bank.restart();

    double values[n];
    // The second run starts after a restart that catches longer segments midway: 20000 samples are
    // 8.33 segments of the last modulator's 2400.
    for (int run = 0; run < 2; ++run)
    {
        for (int i = 0; i < 20000; ++i)
        {
            bank.next (values);
            for (int k = 0; k < n; ++k)
                ASSERT_EQ (values[k], lone[k].next()) << "run " << run << ", modulator " << k << ", sample " << i;
        }
        bank.restart();
        for (auto& l : lone)
            l.restart();
    }
}
