/*
 * Tests the two stages that shape the stereo image: one makes the sound mono below a corner, the
 * other narrows the width while keeping the power. Signals are sines or seeded noise, so every run
 * sees the same samples. BassMono works in place on blocks: prepare comes first, then the corner
 * and target, where 0 switches the mono on and 1 off. Changes made before the first block apply at
 * once and later ones glide, so several tests run a short silent block first. WidthStage handles
 * one pair of samples at a time.
 */
#include "engine/BassMono.h"
#include "engine/WidthStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using quorvane::space::engines::BassMono;
using quorvane::space::engines::WidthStage;

namespace
{
constexpr double pi = 3.14159265358979323846;

// Repeatable noise between about -0.5 and 0.5. The seed must not be zero, because shifts and
// exclusive-ors would keep it there and give a constant. Different seeds give sides that are
// practically uncorrelated.
std::vector<float> noise (int n, std::uint32_t seed)
{
    std::vector<float> x ((size_t)n);
    for (auto& s : x)
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        s = (float)(seed * (1.0 / 4294967296.0) - 0.5);
    }
    return x;
}

// Processes both sides in place, so callers copy the input first if they want to compare. Both
// must have the same length.
void run (BassMono& b, std::vector<float>& l, std::vector<float>& r, int block = 64)
{
    for (size_t o = 0; o < l.size(); o += (size_t)block)
    {
        float* pair[] = { l.data() + o, r.data() + o };
        // The last block may be shorter: 960 samples in blocks of 37 make 25 full ones and one of
        // 35.
        ASSERT_TRUE (b.process (pair, 2, (int)std::min<size_t> ((size_t)block, l.size() - o)));
    }
}

/** Side level (RMS) of the second half relative to the input's side level. */
double sideGain (const std::vector<float>& inL, const std::vector<float>& inR, const std::vector<float>& l,
                 const std::vector<float>& r)
{
    double in = 0.0, out = 0.0;
    // Skips the first half, where the switch still ramps and the filters settle.
    for (size_t i = l.size() / 2; i < l.size(); ++i)
    {
        const double si = (inL[i] - inR[i]) * 0.5, so = (l[i] - r[i]) * 0.5;
        in += si * si;
        out += so * so;
    }
    // The input needs some side signal in its second half, or this divides by zero.
    return std::sqrt (out / in);
}
} // namespace

TEST (BassMono, CornerIsLimitedToTwentyHertzAndJustBelowHalfTheRate)
{
    // The upper limit is 0.45 of the rate: 9922.5 for 22050 and 21600 for 48000.
    struct Case
    {
        double rate;
        float hz, expected;
    };
    const Case cases[] = {
        { 22050.0, 300.0f, 300.0f },       { 22050.0, 10.0f, 20.0f }, { 22050.0, 20000.0f, 9922.5f },
        { 48000.0, 1.0e9f, 21600.0f },     { 0.0, 1.0e9f, 21600.0f }, // an unusable rate counts as 48000
        { std::nan (""), 120.0f, 120.0f },
    };
    for (const auto& c : cases)
    {
        BassMono b;
        b.prepare (c.rate);
        b.setCorner (c.hz);
        // No block has run since prepare, so the corner is already at its limited target and has
        // not begun to glide.
        EXPECT_FLOAT_EQ (b.glidedCorner(), c.expected) << c.rate << " " << c.hz;
    }
}

TEST (BassMono, RejectsUnpreparedUseAndMoreThanTwoChannels)
{
    BassMono b;
    std::vector<float> l (8, 0.25f), r (8, -0.25f);
    float* pair[] = { l.data(), r.data() };
    EXPECT_FALSE (b.process (pair, 2, 8));

    b.prepare (48000.0);
    b.setTarget (0.0f);
    EXPECT_FALSE (b.process (pair, 3, 8));
    EXPECT_FALSE (b.process (pair, -1, 8));
    EXPECT_TRUE (b.process (pair, 1, 8)); // only advances time
    EXPECT_EQ (l[0], 0.25f);
}

TEST (BassMono, MonoInputPassesUnchangedWhileSwitchingOn)
{
    BassMono b;
    b.prepare (48000.0);
    auto l = noise (9600, 7u);
    // With equal sides the side signal is exactly zero, so every stage of the crossfade must
    // return the input bit for bit.
    auto r = l;
    const auto input = l;
    std::vector<float> head (64, 0.0f), headR (64, 0.0f);
    run (b, head, headR); // leaves the immediate state behind, so the switch ramps
    b.setTarget (0.0f);
    run (b, l, r);
    EXPECT_EQ (l, input);
    EXPECT_EQ (r, input);
}

TEST (BassMono, SettledOnRemovesSideContentBelowTheCornerOnly)
{
    struct Case
    {
        // Bounds for what is left of the side signal: nearly nothing well below the corner, and
        // within one percent of all of it far above.
        double hz, lo, hi;
    };
    const Case cases[] = {
        { 30.0, 0.0, 0.02 },
        { 60.0, 0.0, 0.07 },
        { 2000.0, 0.99, 1.01 },
        { 8000.0, 0.99, 1.01 },
    };
    for (const auto& c : cases)
    {
        BassMono b;
        b.prepare (48000.0);
        b.setCorner (120.0f);
        b.setTarget (0.0f);

        const int n = 1 << 16;
        std::vector<float> l ((size_t)n), r ((size_t)n);
        for (int i = 0; i < n; ++i)
        {
            l[(size_t)i] = (float)(0.5 * std::sin (2.0 * pi * c.hz * i / 48000.0));
            // Opposite signs put the whole signal into the side and leave the mid empty.
            r[(size_t)i] = -l[(size_t)i];
        }
        const auto inL = l, inR = r;
        run (b, l, r);
        const double g = sideGain (inL, inR, l, r);
        EXPECT_GE (g, c.lo) << c.hz;
        EXPECT_LE (g, c.hi) << c.hz;
    }
}

TEST (BassMono, SwitchingOffRestoresBitExactPassThroughAfterTwentyMs)
{
    BassMono b;
    b.prepare (48000.0);
    b.setTarget (0.0f);
    auto l = noise (4800, 3u), r = noise (4800, 5u);
    run (b, l, r);
    ASSERT_FALSE (b.isSettledOff());

    b.setTarget (1.0f);
    // 0.02 s at 48000 is 960 samples. Blocks of 37 show that the ramp's length does not depend on
    // how the samples are cut up.
    auto rampL = noise (960, 9u), rampR = noise (960, 11u); // exactly 20 ms
    const auto rampInL = rampL;
    run (b, rampL, rampR, 37);
    EXPECT_NE (rampL, rampInL); // a crossfade, not a jump
    EXPECT_TRUE (b.isSettledOff());

    auto afterL = noise (4096, 13u), afterR = noise (4096, 17u);
    const auto inL = afterL, inR = afterR;
    run (b, afterL, afterR);
    EXPECT_EQ (afterL, inL);
    EXPECT_EQ (afterR, inR);
}

TEST (BassMono, TheCornerGlidesInsteadOfJumping)
{
    BassMono b;
    b.prepare (48000.0);
    b.setCorner (100.0f);
    std::vector<float> l (64), r (64);
    // Leaves the immediate state, so that the next corner has to glide.
    run (b, l, r);
    b.setCorner (300.0f);
    EXPECT_EQ (b.glidedCorner(), 100.0f);

    std::vector<float> l2 (1440), r2 (1440); // 30 ms: one time constant
    run (b, l2, r2);
    // After one time constant a fraction of 1/e, about 0.368, of the 200 Hz is left to go, which
    // gives about 226.4. The tolerance allows for a glide made in steps.
    const double expected = 300.0 - 200.0 * std::exp (-1.0);
    EXPECT_NEAR (b.glidedCorner(), expected, 8.0);

    // A reset drops the rest of the glide and goes straight to the target.
    b.reset();
    EXPECT_EQ (b.glidedCorner(), 300.0f);
}

TEST (WidthStage, CompensationKeepsThePowerOfUncorrelatedAndPartlyCorrelatedSides)
{
    // The rows fit the square root of 2 / ((1 + h) + x² (1 - h)): x 0.5 and h 0 give 2 / 1.25. An
    // x above 1 counts as 1, so nothing is turned down.
    struct Case
    {
        float x, h;
        double expected;
    };
    const Case cases[] = {
        { 0.0f, 0.0f, std::sqrt (2.0) },
        { 0.0f, 0.27f, std::sqrt (2.0 / 1.27) },
        { 0.5f, 0.0f, std::sqrt (2.0 / 1.25) },
        { 1.0f, 0.27f, 1.0 },
        { 1.5f, 0.0f, 1.0 },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (WidthStage::compensation (c.x, c.h), (float)c.expected) << c.x << " " << c.h;
}

TEST (WidthStage, FullWidthWithBassMonoOffIsBitExact)
{
    WidthStage w;
    w.prepare (48000.0);
    w.reset (1.0f);
    const auto l = noise (1000, 21u), r = noise (1000, 23u);
    for (size_t i = 0; i < l.size(); ++i)
    {
        float a = l[i], b = r[i];
        w.process (a, b, 0.3f, 0.0f, 1.0f, 1.0f, 120.0f);
        ASSERT_EQ (a, l[i]);
        ASSERT_EQ (b, r[i]);
    }
}

TEST (WidthStage, ZeroWidthGivesAMonoPairWithThreeDbOnTheMid)
{
    WidthStage w;
    w.prepare (48000.0);
    w.reset (0.0f);
    float a = 0.4f, b = 0.2f;
    // The mid of 0.4 and 0.2 is 0.3 and the side is dropped; the compensation for x 0 and h 0 is
    // the square root of 2.
    w.process (a, b, 0.3f, 0.0f, 1.0f, 1.0f, 120.0f);
    EXPECT_EQ (a, b);
    EXPECT_FLOAT_EQ (a, (float)(0.3 * std::sqrt (2.0)));
}

TEST (WidthStage, NarrowingKeepsThePowerOfUncorrelatedNoise)
{
    for (float width : { 0.0f, 0.3f, 0.7f })
    {
        WidthStage w;
        w.prepare (48000.0);
        w.reset (width);
        // Different seeds matter: related sides would not add up to the power that the
        // compensation assumes.
        const auto l = noise (1 << 16, 31u), r = noise (1 << 16, 37u);
        double in = 0.0, out = 0.0;
        for (size_t i = 0; i < l.size(); ++i)
        {
            float a = l[i], b = r[i];
            w.process (a, b, 0.3f, 0.0f, 1.0f, 1.0f, 120.0f);
            in += (double)l[i] * l[i] + (double)r[i] * r[i];
            out += (double)a * a + (double)b * b;
        }
        EXPECT_NEAR (out / in, 1.0, 0.02) << width;
    }
}

TEST (WidthStage, WidthGlidesToItsTargetExactly)
{
    WidthStage w;
    w.reset (1.0f);
    // The step of a one-pole glide with a time constant of 8 ms, which is 384 samples at 48000.
    const float coefficient = (float)(1.0 - std::exp (-1.0 / (0.008 * 48000.0)));
    int steps = 0;
    // Such a glide only ever gets closer, so glide has to land on the target itself at some point.
    // The limit ends the loop if it never does.
    while (w.width() != 0.35f && steps < 48000)
    {
        w.glide (0.35f, coefficient);
        ++steps;
    }
    EXPECT_EQ (w.width(), 0.35f);
    EXPECT_GT (steps, 384); // takes several time constants of 8 ms
    EXPECT_LT (steps, 4800);

    w.reset (4.0f); // out of range: clamped
    EXPECT_EQ (w.width(), 1.0f);
    w.reset (-2.0f);
    EXPECT_EQ (w.width(), 0.0f);
}
