#include "analysis/ResponseModels.h"
#include "analysis/DecayEstimate.h"
#include "engine/Biquad.h"
#include "engine/DecayModel.h"
#include "engine/Voicing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quorvane::space::engines;

namespace
{
constexpr double rate = 48000.0;
constexpr double halfPower = -3.0102999566398120; // 10 log10 (1/2)

// Mode 0 with default settings. The tests rely on these defaults: the low cut is on and the
// low-pass is off until a test changes them.
EngineParams plate()
{
    EngineParams p;
    p.mode = 0;
    return p;
}
} // namespace

TEST (FilterResponse, CornersAreHalfPowerForEverySlope)
{
    for (int slope = 0; slope <= 2; ++slope)
    {
        EngineParams lowCut = plate();
        lowCut.cutslope = (float)slope;
        lowCut.lowcut = 150.0f;
        EXPECT_NEAR (filterResponseDb (lowCut, rate, 150.0), halfPower, 0.001) << "low cut, slope " << slope;

        EngineParams lowPass = plate();
        lowPass.cuton = 0.0f;
        lowPass.lpfon = 1.0f;
        lowPass.lpf = 4000.0f;
        lowPass.lpfslope = (float)slope;
        EXPECT_NEAR (filterResponseDb (lowPass, rate, 4000.0), halfPower, 0.001) << "low-pass, slope " << slope;
    }
}

TEST (FilterResponse, SlopesFallAsTheirOrder)
{
    // Two octaves below the low cut: 12, 24 and 48 dB (6 dB/oct per order).
    const double expected[] = { -12.3, -24.1, -48.2 };
    for (int slope = 0; slope <= 2; ++slope)
    {
        EngineParams p = plate();
        p.cutslope = (float)slope;
        p.lowcut = 400.0f;
        EXPECT_NEAR (filterResponseDb (p, rate, 100.0), expected[slope], 0.3) << slope;
    }
}

TEST (FilterResponse, LowCutSwitchedOffStillHighPassesAt20Hz)
{
    EngineParams p = plate();
    p.cuton = 0.0f;
    p.cutslope = 0.0f;
    EXPECT_NEAR (filterResponseDb (p, rate, 20.0), halfPower, 0.01);
    EXPECT_NEAR (filterResponseDb (p, rate, 1000.0), 0.0, 0.01);
}

TEST (FilterResponse, FrequenciesAreClampedToTheAudibleRange)
{
    EngineParams p;
    p.mode = 1;
    p.lpfon = 1.0f;
    p.lpfslope = 2.0f;
    const double top = 0.4999 * rate;
    const struct
    {
        double asked, used;
    } cases[] = {
        { 0.3, 1.0 }, { 0.0, 1.0 }, { -50.0, 1.0 }, { 30000.0, top }, { rate, top }, { 1e9, top },
    };
    for (const auto& c : cases)
        EXPECT_EQ (filterResponseDb (p, rate, c.asked), filterResponseDb (p, rate, c.used)) << c.asked;
}

TEST (FilterResponse, PlateToneTermOnlyWhileTheLowPassIsOff)
{
    EngineParams off = plate();
    off.cuton = 0.0f;
    // The 0.0005 one-pole term alone at 20 kHz (the low cut is far away).
    const double w = 2.0 * M_PI * 20000.0 / rate, d = 0.0005;
    const double tone = 10.0 * std::log10 ((1 - d) * (1 - d) / (1 - 2 * d * std::cos (w) + d * d));
    const double lowCut20 = 10.0 * std::log10 (secondOrderPower (true, 20.0, 0.7071, 20000.0, rate));
    EXPECT_NEAR (filterResponseDb (off, rate, 20000.0), tone + lowCut20, 1e-9);

    // On at 20000 the corner becomes 19999 and the low-pass term replaces it.
    EngineParams on = off;
    on.lpfon = 1.0f;
    on.lpf = 20000.0f;
    EXPECT_LT (filterResponseDb (on, rate, 20000.0), -2.5);
    EXPECT_GT (filterResponseDb (off, rate, 20000.0), -0.01);
}

TEST (FilterResponse, NeverBelowTheFloorAndAlwaysFinite)
{
    for (int mode = 0; mode < 4; ++mode)
        for (int slope = 0; slope <= 2; ++slope)
            for (double sr : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
                for (double f = 0.5; f < sr; f *= 1.7)
                {
                    EngineParams p;
                    p.mode = (float)mode;
                    p.lpfon = 1.0f;
                    p.lpf = 500.0f;
                    p.lpfslope = (float)slope;
                    p.lowcut = 1000.0f;
                    p.cutslope = (float)slope;
                    const double db = filterResponseDb (p, sr, f);
                    ASSERT_TRUE (std::isfinite (db));
                    ASSERT_GE (db, -300.0);
                }
    EngineParams broken;
    broken.lpf = std::numeric_limits<float>::quiet_NaN();
    broken.cutslope = 1e30f;
    broken.lpfslope = -1e30f;
    EXPECT_TRUE (std::isfinite (filterResponseDb (broken, rate, 1000.0)));
}

TEST (SecondOrderPower, MeetsItsCornerAndLimits)
{
    for (bool highPass : { false, true })
    {
        // At its corner a second-order section has the magnitude Q, so its power is Q squared: a Q
        // of 2 gives 4, about +6 dB.
        EXPECT_NEAR (secondOrderPower (highPass, 1000.0, 0.7071, 1000.0, rate), 0.7071 * 0.7071, 1e-12);
        EXPECT_NEAR (secondOrderPower (highPass, 1000.0, 2.0, 1000.0, rate), 4.0, 1e-12);
    }
    EXPECT_NEAR (secondOrderPower (false, 1000.0, 0.7071, 1.0, rate), 1.0, 1e-6);
    // Two decades below the corner the power has fallen with the fourth power of the ratio, to
    // about 0.01^4 = 1e-8.
    EXPECT_LT (secondOrderPower (true, 1000.0, 0.7071, 10.0, rate), 1e-7);
    // A cutoff above 0.49 of the rate is evaluated there.
    EXPECT_EQ (secondOrderPower (false, 40000.0, 0.7071, 5000.0, rate),
               secondOrderPower (false, 0.49 * rate, 0.7071, 5000.0, rate));
}

TEST (BiquadMagnitude, MatchedLowPassesAreHalfPowerAtTheirCutoff)
{
    // magnitude takes its frequency in radians per sample.
    auto omega = [] (double hz) { return 2.0 * M_PI * hz / rate; };
    EXPECT_NEAR (20.0 * std::log10 (matchedLowPass1 (3000.0, rate).magnitude (omega (3000.0))), halfPower, 1e-6);
    EXPECT_NEAR (matchedLowPass1 (3000.0, rate).magnitude (0.0), 1.0, 1e-9);
    EXPECT_NEAR (matchedLowPass2 (3000.0, rate, 0.7071).magnitude (0.0), 1.0, 1e-9);
    // A pass-through biquad is flat.
    EXPECT_DOUBLE_EQ (Biquad {}.magnitude (1.234), 1.0);
}

TEST (LoopModel, ShelfFollowsTheBassMultiplier)
{
    for (int mode = 0; mode < 4; ++mode)
    {
        EngineParams p;
        p.mode = (float)mode;
        p.bass = 1.0f;
        const LoopModel flat = loopModel (p, rate);
        EXPECT_FALSE (flat.shelfOn);
        const double g = flat.loopGain;

        p.bass = 2.0f;
        const LoopModel boost = loopModel (p, rate);
        EXPECT_TRUE (boost.shelfOn);
        // A pass holds four gains and two shelves. At low frequencies the loss 80 log10 (g) plus 2
        // * -20 log10 (g) leaves 40 log10 (g): half the loss, so the bass lasts twice as long. For
        // a multiplier of 0.5 the shelves add 80 log10 (g) and double the loss. The 24 dB limit
        // cuts either short.
        EXPECT_NEAR (boost.shelfDb, std::min (24.0, -20.0 * std::log10 (g)), 1e-9);

        p.bass = 0.5f;
        const LoopModel cut = loopModel (p, rate);
        EXPECT_NEAR (cut.shelfDb, std::max (-24.0, 40.0 * std::log10 (g)), 1e-9);

        p.bass = 7.0f; // limited to 2
        EXPECT_EQ (loopModel (p, rate).shelfDb, boost.shelfDb);
    }
}

TEST (LoopModel, GainDampingAndPassLoss)
{
    EngineParams p = plate();
    p.tone = 19995.0f; // the plate's damping switched off
    const LoopModel open = loopModel (p, rate);
    EXPECT_EQ (open.damping, 0.0005);
    // The ceiling keeps the gain below 1 however long a decay is set, so the loop cannot sustain
    // itself.
    EXPECT_EQ (open.loopGain, std::clamp (p.decayGain (0), 0.0, 0.9700000286102295));

    EngineParams hall;
    hall.mode = 1;
    hall.tone = 3000.0f;
    const LoopModel h = loopModel (hall, rate);
    // The tone goes through dampingFrequency first and then the voicing's map; the result becomes
    // a pole coefficient, exp (-2 pi f / rate).
    const double m = voicingFor (1).mapTone (dampingFrequency (1, 3000.0f));
    EXPECT_DOUBLE_EQ (h.damping, std::exp (-2.0 * M_PI * m / rate));

    // At 1 Hz the damping passes: four gains and, with the shelf, two shelves.
    EngineParams boosted = plate();
    boosted.bass = 2.0f;
    const LoopModel b = loopModel (boosted, rate);
    // 80 log10 is four gains of 20 log10 each.
    const double gainDb = 80.0 * std::log10 (b.loopGain);
    EXPECT_NEAR (b.loopDb (1.0), gainDb + 2.0 * b.shelfDb, 0.01);
    // At 20 kHz the bass shelf has run out, so the boosted and the flat loop lose the same.
    EXPECT_NEAR (b.loopDb (20000.0) - loopModel (plate(), rate).loopDb (20000.0), 0.0, 0.05);
}

TEST (LoopModel, NeverGainsWithoutTheShelf)
{
    for (int mode = 0; mode < 4; ++mode)
        for (float decay : { 0.1f, 1.0f, 4.0f, 10.0f, 100.0f })
            for (float tone : { 1500.0f, 5000.0f, 20000.0f })
            {
                EngineParams p;
                p.mode = (float)mode;
                p.decay = decay;
                p.tone = tone;
                // A frequency that gained level on a pass would never die away. Even at the
                // ceiling of 0.97 the four gains lose 80 log10 (0.97), about 1.06 dB.
                const LoopModel model = loopModel (p, rate);
                ASSERT_LE (model.loopGain, 0.9700000286102295);
                for (double f = 1.0; f < rate / 2; f *= 2.0)
                    ASSERT_LT (model.loopDb (f), 0.0) << mode << " " << decay << " " << tone << " " << f;
            }
}

TEST (DecayEstimate, FlatLossGivesSixtyOverTheLoss)
{
    LoopModel model;
    model.sampleRate = rate;
    model.loopGain = 0.8;
    model.damping = 0.0; // no damping: every band loses the same
    // About -7.75 dB per pass, so a fall of 60 dB takes about 7.74 passes.
    const double loss = 80.0 * std::log10 (0.8);
    EngineParams p = plate();
    const DecaySum sum (p, model);
    EXPECT_NEAR (sum.timeAt (-10.0), -10.0 / loss, 1e-9);
    EXPECT_NEAR (estimateRt60 (p, model), -60.0 / loss, 1e-9);
}

TEST (DecayEstimate, DampingShortensAndTimeIsBounded)
{
    EngineParams p = plate();
    LoopModel model = loopModel (p, rate);
    LoopModel darker = model;
    // Puts the damping pole at 1000 Hz and keeps the gain, so the shorter time comes from the lost
    // highs alone.
    darker.damping = std::exp (-2.0 * M_PI * 1000.0 / rate);
    EXPECT_LT (estimateRt60 (p, darker), estimateRt60 (p, model));

    // A loss at the -1e-6 dB limit: the doubling stops at 2^24 passes.
    LoopModel lossless;
    lossless.sampleRate = rate;
    lossless.loopGain = 1.0;
    lossless.damping = 0.0;
    const DecaySum sum (p, lossless);
    // A gain of 1 loses nothing, so the limit of 1e-6 dB per pass applies and 5 dB take 5e6
    // passes. 35 dB would take 3.5e7, beyond 2^24 = 16777216, so that answer stops at the bound.
    EXPECT_NEAR (sum.timeAt (-5.0), 5e6, 1.0);
    EXPECT_LE (sum.timeAt (-35.0), 16777216.0);
    EXPECT_GT (sum.timeAt (-35.0), 16777215.0);
}
