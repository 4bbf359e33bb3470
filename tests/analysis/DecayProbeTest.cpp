/*
 * Runs the real engine: impulse responses are rendered and the curves measured from them are
 * checked, then a whole measurement is. The rendering tests use static functions and stand alone.
 * The later tests share one probe that run() has filled on the calling thread, with no worker
 * involved; they look at its four slots and at the curves curveFor builds from them for given
 * settings.
 */
#include "analysis/DecayProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using quorvane::space::engines::EngineParams;
using reverb::DecayCurve;
using reverb::DecayProbe;
using reverb::VoicingDecay;

namespace
{
constexpr double rate = 48000.0;

// One full measurement shared by the tests below: it takes a moment.
const DecayProbe& measured()
{
    static DecayProbe probe;
    // The initialiser of a function static runs once, so the first caller pays for the measurement
    // and later ones reuse it. The comma expression gives the call a value to store.
    static const bool done = (probe.run(), true);
    (void)done;
    return probe;
}
} // namespace

TEST (RenderImpulse, HallAtTwoSecondsLastsSevenHundredTwentyFrames)
{
    DecayCurve c;
    ASSERT_TRUE (DecayProbe::renderImpulse (DecayProbe::probeSettings (1, 2.0f), rate, c));
    EXPECT_TRUE (c.valid);
    // 2 s * 1.6 + 0.4 s = 3.6 s, at 5 ms per frame.
    EXPECT_EQ (c.levels.size(), 720u);
    EXPECT_EQ (c.bandLevels.size(), 720u);
    EXPECT_EQ (c.frameSeconds, 0.005);
    EXPECT_FLOAT_EQ (c.floorDb, -140.0f); // no dry signal at 100 % mix
    EXPECT_EQ (c.mode, 1);
    EXPECT_EQ (c.predelayMs, 0.0);
    EXPECT_GE (*std::min_element (c.levels.begin(), c.levels.end()), -140.0f);
    EXPECT_GE (*std::min_element (c.bandLevels.begin(), c.bandLevels.end()), -160.0f);
    EXPECT_GT (*std::max_element (c.bandLevels.begin(), c.bandLevels.end()), -60.0f);
}

TEST (RenderImpulse, RefusesABadRateAndSanitisesItsSettings)
{
    const double bad[] = { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity() };
    for (double sr : bad)
    {
        DecayCurve c;
        // The curve is filled beforehand, so a refusal has to clear it; levels left from an
        // earlier use would pass for a decay.
        c.valid = true;
        c.levels.assign (3, 1.0f);
        EXPECT_FALSE (DecayProbe::renderImpulse (DecayProbe::probeSettings (0, 2.0f), sr, c)) << sr;
        EXPECT_FALSE (c.valid);
        EXPECT_TRUE (c.levels.empty());
    }

    // Non-finite settings render as their defaults.
    EngineParams broken = DecayProbe::probeSettings (3, 1.0f);
    broken.decay = std::numeric_limits<float>::quiet_NaN(); // 2 s
    broken.bass = std::numeric_limits<float>::infinity();   // 1
    DecayCurve fromBroken, fromDefaults;
    ASSERT_TRUE (DecayProbe::renderImpulse (broken, rate, fromBroken));
    ASSERT_TRUE (DecayProbe::renderImpulse (DecayProbe::probeSettings (3, 2.0f), rate, fromDefaults));
    EXPECT_EQ (fromBroken.levels, fromDefaults.levels);
}

TEST (RenderImpulse, LengthFollowsDecayBassAndCeiling)
{
    const struct
    {
        int tank;
        float decay;
        float bass;
        // These counts are (decay * bass * 1.6 + 0.4) / 0.005, with the length limited to 12 s.
        // The hall raised to 0.25 s gives 0.8 / 0.005 = 160.
        size_t frames;
    } cases[] = {
        { 0, 1.0f, 1.0f, 400 },  // 1 * 1.6 + 0.4 = 2.0 s
        { 1, 0.2f, 1.0f, 160 },  // the hall's decay is at least 0.25 s: 0.8 s
        { 2, 4.0f, 1.0f, 1360 }, // 6.8 s
        { 1, 4.0f, 2.0f, 2400 }, // 13.2 s, limited to 12 s
    };
    for (const auto& c : cases)
    {
        EngineParams p = DecayProbe::probeSettings (c.tank, c.decay);
        p.bass = c.bass;
        DecayCurve out;
        ASSERT_TRUE (DecayProbe::renderImpulse (p, rate, out));
        EXPECT_EQ (out.levels.size(), c.frames) << c.tank << " " << c.decay;
    }
}

TEST (RenderImpulse, MeasuredDecayTimeMatchesTheSettingInEveryMode)
{
    for (int tank = 0; tank < 4; ++tank)
    {
        DecayCurve c;
        ASSERT_TRUE (DecayProbe::renderImpulse (DecayProbe::probeSettings (tank, 2.0f), rate, c));
        // The tolerance is 5 % of the setting.
        EXPECT_NEAR (c.rt60, 2.0, 0.1) << "tank " << tank;
        EXPECT_GE (*std::min_element (c.levels.begin(), c.levels.end()), -140.0f) << tank;
        EXPECT_GE (*std::min_element (c.bandLevels.begin(), c.bandLevels.end()), -160.0f) << tank;
    }
}

TEST (DecayProbeMeasurement, FillsFourDistinctSlots)
{
    const DecayProbe& probe = measured();
    ASSERT_TRUE (probe.isReady());
    for (int t = 0; t < 4; ++t)
    {
        const VoicingDecay& s = probe.slot (t);
        EXPECT_FALSE (s.envelope.empty()) << t;
        EXPECT_FALSE (s.residual.empty()) << t;
        EXPECT_TRUE (std::isfinite (s.fitOffsetDb)) << t;
        EXPECT_LT (s.fitOffsetDb, 0.0f) << t;
        EXPECT_GE (s.onsetFrame, 0) << t;
        // A factor that is zero, negative or not finite makes curveFrom return an invalid curve,
        // so a bad one here would leave the mode without a display at the decays it governs.
        for (float c : { s.shortCorrection, s.longCorrection })
        {
            EXPECT_TRUE (std::isfinite (c)) << t;
            EXPECT_GT (c, 0.0f) << t;
        }
        // Compares each pair of slots once. Equal slots could mean that one tank was measured
        // twice or stored in two places.
        for (int u = 0; u < t; ++u)
        {
            const VoicingDecay& o = probe.slot (u);
            EXPECT_FALSE (s.envelope == o.envelope && s.residual == o.residual && s.fitOffsetDb == o.fitOffsetDb)
                << t << " equals " << u;
        }
    }
}

TEST (DecayProbeMeasurement, CurveFollowsTheSettingsAndTheMeasurement)
{
    const DecayProbe& probe = measured();
    for (int mode = 0; mode < 4; ++mode)
    {
        EngineParams p = DecayProbe::probeSettings (mode, 2.0f);
        const DecayCurve c = probe.curveFor (p, rate);
        ASSERT_TRUE (c.valid);
        // The reported time is the model's own; the measured corrections act on the slope and do
        // not show up in it.
        EXPECT_NEAR (c.rt60, 2.0, 1e-9) << mode;
        // The curve's tail falls at the corrected slope: from the fit offset
        // to 66 dB below the peak, far enough to be drawn to the floor.
        EXPECT_LT (*std::min_element (c.levels.begin(), c.levels.end()), -60.0f) << mode;
        EXPECT_EQ (c.mode, mode);

        p.decay = 4.0f;
        const DecayCurve longer = probe.curveFor (p, rate);
        // Twice the decay time gives about half the slope, so the tail needs more frames to reach
        // its end level.
        EXPECT_GT (longer.levels.size(), c.levels.size()) << mode;
    }
}
