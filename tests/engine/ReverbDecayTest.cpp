/*
 * Measures the tail of ReverbCore from impulse responses and compares it with the decay, size and
 * bass settings. impulseParams gives a fully wet signal without pre-delay, impulseResponse renders
 * it through a single tank, and rt60 reads the decay time in a chosen band. The tap test looks at
 * the raw samples instead, since it needs the exact position of the first sound.
 */
#include "engine/ReverbCore.h"

#include "ReverbMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace reverb_measure;

namespace
{
constexpr double fs = 48000.0;

EngineParams impulseParams (float mode, float decay)
{
    EngineParams p;
    p.mode = mode;
    p.decay = decay;
    p.predelay = 0.0f;
    p.mix = 100.0f;
    return p;
}

/** Long enough for the backward integration to see the tail well below -35 dB. */
double renderSeconds (double rt60) { return 1.6 * rt60 + 0.5; }

const char* modeName (float mode)
{
    static const char* names[] = { "Plate", "Hall", "Ambience", "Room" };
    return names[(int)mode];
}
} // namespace

TEST (ReverbDecay, MeasuredReverberationTimeMatchesTheSetting)
{
    struct Case
    {
        float mode, decay;
    };
    const Case cases[] = {
        { 0.0f, 1.0f }, { 0.0f, 2.0f }, { 0.0f, 4.0f }, { 1.0f, 1.0f }, { 1.0f, 2.0f },
        { 1.0f, 4.0f }, { 2.0f, 2.0f }, { 3.0f, 1.0f }, { 3.0f, 2.0f }, { 3.0f, 4.0f },
    };
    for (const auto& c : cases)
    {
        const auto ir = impulseResponse (impulseParams (c.mode, c.decay), fs, renderSeconds (c.decay), true);
        // The band from 500 to 2000 Hz keeps bass and damping effects at the edges of the spectrum
        // out of the figure.
        const double measured = rt60 (ir.left, fs, 500.0, 2000.0);
        EXPECT_NEAR (measured / c.decay, 1.0, 0.05) << modeName (c.mode) << " at " << c.decay << " s: " << measured;
    }
}

TEST (ReverbDecay, PlainTapsStartExactlyAtTheirShortestDelay)
{
    // The shortest taps read the two first loop delays; with a pre-delay of
    // 0 ms the input still arrives one sample late.
    struct Case
    {
        float mode;
        double size;
        int leftTap, rightTap;
    };
    const Case cases[] = {
        { 1.0f, 1.1, 266, 353 }, // Hall
        { 3.0f, 0.9, 150, 190 }, // Room
    };
    for (const auto& c : cases)
    {
        const auto ir = impulseResponse (impulseParams (c.mode, 2.0f), fs, 0.1, true);
        // Tap positions are counted at 29761 Hz and stretched to the test rate and tank size. For
        // the Hall's left tap, 48000 / 29761 * 1.1 is about 1.774, and 266 times that rounds to
        // 472, so sound starts at sample 473.
        const double k = fs / 29761.0 * c.size;
        const struct
        {
            const std::vector<float>& y;
            int tap;
        } sides[] = { { ir.left, c.leftTap }, { ir.right, c.rightTap } };
        for (const auto& side : sides)
        {
            const auto onset = (size_t)(1 + std::lround (side.tap * k));
            for (size_t i = 0; i < onset; ++i)
                ASSERT_EQ (side.y[i], 0.0f) << modeName (c.mode) << " sample " << i;
            EXPECT_NE (side.y[onset], 0.0f) << modeName (c.mode) << " onset " << onset;
        }
    }
}

TEST (ReverbDecay, BassMultiplierScalesTheLowDecayOnly)
{
    const auto measure = [] (float bass, double lo, double hi) {
        auto p = impulseParams (3.0f, 1.0f);
        p.bass = bass;
        p.cuton = 0.0f; // keep the lowest band in the input
        // Twice the expected low decay leaves room for a slow tail: bass 2 renders 1.6 * 4 + 0.5 =
        // 6.9 s.
        const auto ir = impulseResponse (p, fs, renderSeconds (2.0 * bass), true);
        return rt60 (ir.left, fs, lo, hi);
    };

    // Dividing by a measurement at bass 1 cancels the tank's own deviation in each band, leaving
    // the multiplier's effect.
    const double lowReference = measure (1.0f, 40.0, 100.0);
    const double highReference = measure (1.0f, 2000.0, 4000.0);
    for (float bass : { 0.5f, 2.0f })
    {
        EXPECT_NEAR (measure (bass, 40.0, 100.0) / lowReference, bass, 0.1 * bass) << bass;
        EXPECT_NEAR (measure (bass, 2000.0, 4000.0) / highReference, 1.0, 0.1) << bass;
    }
}
