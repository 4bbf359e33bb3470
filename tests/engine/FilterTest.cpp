/*
 * Checks the filters by their gain on sines and by their coefficients and states. The
 * state-variable filter comes first, then the crossover built from its sections, then matched
 * low-pass designs and the biquad section that runs them. Gains are measured by passing a sine
 * through tick, with the states cleared before each frequency so that one measurement does not
 * ring into the next. The matched designs are compared with analog formulas through magnitude(),
 * and a later test ties that formula to the running section.
 */
#include "SignalHelpers.h"
#include "engine/Biquad.h"
#include "engine/Crossover.h"
#include "engine/Svf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quorvane::space::engines;
using testing_signals::sineGain;
using testing_signals::toDb;

namespace
{
constexpr double fs = 48000.0;

// Measures channel 0 and clears the filter's states but keeps its design, so one filter can be
// measured at several frequencies.
double svfGain (Svf& f, double hz)
{
    f.clear();
    return sineGain ([&] (float x) { return f.tick (0, x); }, hz, fs);
}

Svf svfAt (double sampleRate)
{
    Svf f;
    f.init (sampleRate, 1);
    return f;
}
} // namespace

TEST (Svf, NewFilterPassesItsInput)
{
    // Neither init nor a design is called: the filter must be transparent from construction.
    Svf f;
    for (float x : { 1.0f, -0.5f, 0.25f, 3.0f })
        EXPECT_EQ (f.tick (0, x), x);
}

TEST (Svf, ButterworthSectionsAreFlatInTheirPassBandAndThreeDbDownAtTheCorner)
{
    const struct
    {
        Svf::Kind kind;
        double corner, passHz;
    } cases[] = {
        { Svf::Kind::lowPass, 1000.0, 20.0 },
        { Svf::Kind::lowPass, 8000.0, 50.0 },
        { Svf::Kind::highPass, 150.0, 12000.0 },
        { Svf::Kind::highPass, 2000.0, 20000.0 },
    };
    for (auto c : cases)
    {
        auto f = svfAt (fs);
        f.designButterworth (c.kind, c.corner, 0.7071);
        // -3.0103 dB is 20 log10 (sqrt (0.5)), the gain at the corner for a q of 0.7071.
        EXPECT_NEAR (toDb (svfGain (f, c.corner)), -3.0103, 0.01) << c.corner;
        EXPECT_NEAR (toDb (svfGain (f, c.passHz)), 0.0, 0.02) << c.corner;
    }
}

TEST (Svf, CornersAreLimitedToOneHertzAndJustBelowNyquist)
{
    const struct
    {
        // At 48 kHz the upper limit is 0.49 * 48000 = 23520 Hz. Equal coefficients show that the
        // corner was clamped, not that the design was skipped.
        double asked, designedAt;
    } cases[] = {
        { 30000.0, 0.49 * fs },
        { 24000.0, 0.49 * fs },
        { 0.0, 1.0 },
        { -50.0, 1.0 },
    };
    for (auto c : cases)
    {
        auto asked = svfAt (fs);
        auto expected = svfAt (fs);
        asked.designButterworth (Svf::Kind::lowPass, c.asked, 0.7071);
        expected.designButterworth (Svf::Kind::lowPass, c.designedAt, 0.7071);
        EXPECT_EQ (asked.a1, expected.a1) << c.asked;
        EXPECT_EQ (asked.a2, expected.a2) << c.asked;
        EXPECT_EQ (asked.a3, expected.a3) << c.asked;
        // Two infinities would compare equal above, so finiteness is checked separately.
        EXPECT_TRUE (std::isfinite (asked.a1));
    }
}

TEST (Svf, BellReachesItsGainAtTheCentreAndIsFlatFarAway)
{
    for (double gainDb : { 6.0, -12.0, -3.0 })
    {
        auto f = svfAt (fs);
        f.design (Svf::bell, 7000.0, 2.0, gainDb);
        EXPECT_NEAR (toDb (svfGain (f, 7000.0)), gainDb, 0.01) << gainDb;
        EXPECT_NEAR (toDb (svfGain (f, 60.0)), 0.0, 0.05) << gainDb;
    }
}

TEST (Svf, DesignedHighAndLowPassesMatchTheButterworthSections)
{
    auto hp = svfAt (fs);
    hp.design (Svf::highPass, 500.0, 0.7071, 0.0);
    EXPECT_NEAR (toDb (svfGain (hp, 500.0)), -3.0103, 0.01);
    auto lp = svfAt (fs);
    lp.design (Svf::lowPass, 500.0, 0.7071, 0.0);
    EXPECT_NEAR (toDb (svfGain (lp, 500.0)), -3.0103, 0.01);
    // A second-order slope gives about -40 dB one decade above the corner.
    EXPECT_LT (toDb (svfGain (lp, 5000.0)), -39.0);
}

TEST (Svf, BandPassHasUnityGainAtItsPeak)
{
    for (double q : { 0.5, 2.0, 7.15 })
    {
        auto f = svfAt (fs);
        f.designBandPass (6700.0, q);
        EXPECT_NEAR (svfGain (f, 6700.0), 1.0, 1e-3) << q;
    }
}

TEST (Svf, ChannelsAreIndependentAndLimitedToSixteen)
{
    Svf f;
    // Counts are clamped to 1..16 and a bad rate becomes 48 kHz. The last init leaves two channels
    // for the independence check below.
    f.init (fs, 40);
    EXPECT_EQ (f.channels, 16);
    f.init (fs, 0);
    EXPECT_EQ (f.channels, 1);
    f.init (-1.0, 2);
    EXPECT_EQ (f.sampleRate, 48000.0);

    f.designButterworth (Svf::Kind::lowPass, 1000.0, 0.7071);
    f.tick (0, 1.0f);
    EXPECT_NE (f.ic1[0], 0.0f);
    EXPECT_EQ (f.ic1[1], 0.0f);
    EXPECT_EQ (f.tick (1, 0.0f), 0.0f);
}

TEST (Svf, FlushSilencesANotANumberStateAndRemovesTinyStates)
{
    auto f = svfAt (fs);
    f.init (fs, 2);
    f.designButterworth (Svf::Kind::lowPass, 1000.0, 0.7071);
    // Channel 0 gets one bad state beside a good one, channel 1 a tiny one beside a normal one. A
    // NaN must clear both states of its channel, since they feed each other; a tiny value is
    // removed alone.
    f.ic1[0] = std::numeric_limits<float>::quiet_NaN();
    f.ic2[0] = 0.5f;
    f.ic1[1] = 1e-20f;
    f.ic2[1] = 0.25f;

    auto keepsFinite = f;
    keepsFinite.flushNonFinite();
    EXPECT_EQ (keepsFinite.ic2[0], 0.0f);
    EXPECT_EQ (keepsFinite.ic1[1], 1e-20f); // only non-finite pairs

    f.flush();
    EXPECT_EQ (f.ic1[0], 0.0f);
    EXPECT_EQ (f.ic2[0], 0.0f);
    EXPECT_EQ (f.ic1[1], 0.0f);
    EXPECT_EQ (f.ic2[1], 0.25f);
    // Without the flush the NaN would circulate through the feedback for good.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ (f.tick (0, 0.0f), 0.0f);
}

TEST (Crossover, BandsSumToAFlatAllPassAndSplitAtTheCorner)
{
    Crossover x;
    // Set before init, which designs the sections from the stored frequency.
    x.frequency = 120.0f;
    x.init (fs, 1);
    for (double hz : { 30.0, 120.0, 500.0, 3000.0, 15000.0 })
    {
        x.clear();
        EXPECT_NEAR (toDb (sineGain ([&] (float s) { return x.low (0, s) + x.high (0, s); }, hz, fs)), 0.0, 0.01) << hz;
    }
    x.clear();
    // Each band is at half amplitude at the corner, 20 log10 (0.5) = -6.0206 dB, so two bands in
    // phase add up to 1.
    EXPECT_NEAR (toDb (sineGain ([&] (float s) { return x.low (0, s); }, 120.0, fs)), -6.0206, 0.02);
    x.clear();
    EXPECT_NEAR (toDb (sineGain ([&] (float s) { return x.high (0, s); }, 120.0, fs)), -6.0206, 0.02);
    x.clear();
    // One second-order section would reach only about -40 dB here, so the bound requires the
    // cascade.
    EXPECT_LT (toDb (sineGain ([&] (float s) { return x.low (0, s); }, 1200.0, fs)), -45.0);
}

TEST (Crossover, InitKeepsTheStoredFrequencyAndClearsStates)
{
    Crossover x;
    x.init (fs, 1);
    x.design (300.0f);
    // Leaves a non-zero state for init to clear.
    x.low (0, 1.0f);
    x.init (96000.0, 1);
    EXPECT_EQ (x.frequency, 300.0f);
    EXPECT_EQ (x.lowPassA.sampleRate, 96000.0);
    EXPECT_EQ (x.lowPassA.ic1[0], 0.0f);
    auto reference = svfAt (96000.0);
    // designSection takes the damping, 1 / 0.7071 = 1.4142, where designButterworth takes q
    // itself.
    reference.designSection (Svf::Kind::lowPass, 300.0, 1.414213562373095);
    EXPECT_EQ (x.lowPassB.a1, reference.a1);
}

namespace
{
// Converts Hz to radians per sample, the unit magnitude() takes; Nyquist is pi.
double omega (double hz, double sampleRate) { return 2.0 * testing_signals::pi * hz / sampleRate; }

double analogOnePole (double hz, double cutoff)
{
    const double r = hz / cutoff;
    return 1.0 / std::sqrt (1.0 + r * r);
}

// At the cutoff r is 1, the first term vanishes and the gain is q, the value the second-order test
// expects there.
double analogTwoPole (double hz, double cutoff, double q)
{
    const double r = hz / cutoff;
    return 1.0 / std::sqrt ((1.0 - r * r) * (1.0 - r * r) + (r / q) * (r / q));
}
} // namespace

TEST (MatchedLowPass, FirstOrderMatchesTheAnalogOnePoleAtDcCutoffAndNyquist)
{
    for (double sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (double cutoff : { 100.0, 1000.0, 8000.0, 17000.0 })
        {
            const auto b = matchedLowPass1 (cutoff, sampleRate);
            EXPECT_NEAR (b.magnitude (omega (0.0, sampleRate)), 1.0, 1e-9) << cutoff;
            EXPECT_NEAR (b.magnitude (omega (cutoff, sampleRate)), std::sqrt (0.5), 1e-6)
                << cutoff << " at " << sampleRate;
            // The gain at Nyquist is not zero: for 8 kHz at 48 kHz the ratio is 3 and the gain 1 /
            // sqrt (10) = 0.316. A bilinear design would have a zero there.
            EXPECT_NEAR (b.magnitude (omega (sampleRate / 2, sampleRate)), analogOnePole (sampleRate / 2, cutoff), 1e-6)
                << cutoff;
            EXPECT_EQ (b.b2, 0.0);
            EXPECT_EQ (b.a2, 0.0);
            EXPECT_LT (std::fabs (b.a1), 1.0); // stable
        }
}

TEST (MatchedLowPass, FirstOrderCutoffIsLimitedBelowNyquist)
{
    // At 48 kHz the limit is 23760 Hz; higher cutoffs must give the same coefficients.
    const auto limit = matchedLowPass1 (0.495 * fs, fs);
    for (double cutoff : { 0.495 * fs, 0.6 * fs, 1e6 })
    {
        const auto b = matchedLowPass1 (cutoff, fs);
        EXPECT_EQ (b.b0, limit.b0);
        EXPECT_EQ (b.b1, limit.b1);
        EXPECT_EQ (b.a1, limit.a1);
    }
}

TEST (MatchedLowPass, SecondOrderMatchesTheAnalogResponseAtDcAndAtTheCutoff)
{
    for (double sampleRate : { 48000.0, 96000.0, 192000.0 })
        for (double q : { 0.7071, 0.5411961, 1.306563 })
            for (double cutoff : { 20.0, 500.0, 4000.0, 12000.0, 19999.0 })
            {
                const auto b = matchedLowPass2 (cutoff, sampleRate, q);
                EXPECT_NEAR (b.magnitude (omega (0.0, sampleRate)), 1.0, 1e-9);
                EXPECT_NEAR (b.magnitude (omega (cutoff, sampleRate)), q, 1e-5 * q)
                    << cutoff << " q " << q << " at " << sampleRate;
                // Far above the cutoff it falls like the analog filter does.
                if (cutoff < 1000.0)
                {
                    EXPECT_NEAR (toDb (b.magnitude (omega (8.0 * cutoff, sampleRate))),
                                 toDb (analogTwoPole (8.0 * cutoff, cutoff, q)), 0.5);
                }
                EXPECT_EQ (b.b2, 0.0);
                // a2 is the product of the poles, so for a complex pair it is the squared radius.
                EXPECT_LT (b.a2, 1.0); // poles inside the unit circle
            }
}

TEST (BiquadSection, RunsTheDesignedResponse)
{
    BiquadSection s;
    const auto design = matchedLowPass2 (2000.0, fs, 0.7071);
    s.setCoefficients (design);
    for (double hz : { 100.0, 2000.0, 9000.0 })
    {
        s.clear();
        EXPECT_NEAR (sineGain ([&] (float x) { return s.tick (x); }, hz, fs), design.magnitude (omega (hz, fs)), 1e-3)
            << hz;
    }
}

TEST (BiquadSection, TinyStatesBecomeZero)
{
    BiquadSection s;
    s.setCoefficients (matchedLowPass1 (1000.0, fs));
    s.tick (1.0f);
    // Rounding can hold a decaying float at the smallest denormal, since 0.9 of it rounds back to
    // itself. Reaching exact zero therefore needs the section to clear tiny states.
    for (int i = 0; i < 20000 && (s.s1 != 0.0f || s.s2 != 0.0f); ++i)
        s.tick (0.0f);
    EXPECT_EQ (s.s1, 0.0f);
    EXPECT_EQ (s.s2, 0.0f);
}
