/*
 * Checks the arithmetic behind the decay display on hand-made levels, with no impulse rendered.
 * Levels are in dB, one per 5 ms frame, so a decay time T in seconds means a slope of -60 * 0.005
 * / T dB per frame. The tests follow the data: a line is fitted to a level vector, its slope is
 * set against the model's to give a correction, and a slot with envelope, residual and corrections
 * becomes a curve for given settings. The last test asks a probe that has not measured anything.
 */
#include "analysis/DecayProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using quorvane::space::engines::EngineParams;
using reverb::DecayCurve;
using reverb::DecayFit;
using reverb::DecayProbe;
using reverb::VoicingDecay;

namespace
{
constexpr double rate = 48000.0;

// A level vector: `rise` frames up to the peak at 0 dB, then a straight fall.
std::vector<float> decayLine (std::vector<float> rise, int tail, double slope)
{
    auto levels = std::move (rise);
    // The peak's index equals the length of the rise, and the vector holds rise + 1 + tail frames:
    // 3 + 1 + 100 = 104 in the first case below.
    levels.push_back (0.0f);
    for (int k = 1; k <= tail; ++k)
        levels.push_back ((float)(k * slope));
    return levels;
}

// Settings other than mode, decay and pre-delay keep the defaults of EngineParams.
EngineParams plate (float decay, float predelay = 0.0f)
{
    EngineParams p;
    p.mode = 0;
    p.decay = decay;
    p.predelay = predelay;
    return p;
}

// Corrections of 1 leave the model's slope as it is, so tests that pass none see the bare model.
VoicingDecay slotWith (std::vector<float> envelope, std::vector<float> residual, float fitOffsetDb, int onsetFrame,
                       float shortCorrection = 1.0f, float longCorrection = 1.0f)
{
    VoicingDecay s;
    s.envelope = std::move (envelope);
    s.residual = std::move (residual);
    s.fitOffsetDb = fitOffsetDb;
    s.onsetFrame = onsetFrame;
    s.shortCorrection = shortCorrection;
    s.longCorrection = longCorrection;
    return s;
}
} // namespace

TEST (FitDecay, FindsPeakOnsetStretchAndLine)
{
    struct Case
    {
        const char* name;
        std::vector<float> levels;
        // The fit starts 12 frames after the peak, limited to the length of the vector, and fitEnd
        // is one past the last fitted frame. The intercept is the line's value at frame 0, not at
        // the peak: a slope of -1 with the peak at frame 3 gives 3.
        std::uint64_t peak, onset, fitStart, fitEnd;
        double slope, intercept;
    };
    const Case cases[] = {
        { "empty", {}, 0, 0, 0, 0, 0.0, 0.0 },
        // Peak at 3; frame 1 is more than 40 dB down, so the onset is frame 2;
        // the fit runs from frame 15 to the first frame 50 dB down (53).
        { "line", decayLine ({ -80.0f, -45.0f, -10.0f }, 100, -1.0), 3, 2, 15, 53, -1.0, 3.0 },
        { "onset is the peak", decayLine ({ -100.0f, -41.0f }, 80, -2.0), 2, 2, 14, 27, -2.0, 4.0 },
        // No frame reaches -50 dB: the stretch runs to the end.
        { "shallow", decayLine ({}, 40, -0.5), 0, 0, 12, 41, -0.5, 0.0 },
        // Exactly three frames in the stretch are fitted; two are not.
        { "three frames", decayLine ({}, 14, -0.25), 0, 0, 12, 15, -0.25, 0.0 },
        { "two frames", decayLine ({}, 13, -0.25), 0, 0, 12, 14, 0.0, 0.0 },
        // The maximum less than 12 frames before the end: empty stretch.
        { "late peak", decayLine ({ -20.0f, -10.0f, -5.0f, -3.0f, -2.0f }, 6, -1.0), 5, 0, 12, 12, 0.0, 0.0 },
        // Ties: the first maximum counts.
        { "tie", { -3.0f, 0.0f, 0.0f, -1.0f }, 1, 0, 4, 4, 0.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        const DecayFit fit = DecayProbe::fitDecay (c.levels);
        EXPECT_EQ (fit.peak, c.peak) << c.name;
        EXPECT_EQ (fit.onset, c.onset) << c.name;
        EXPECT_EQ (fit.fitStart, c.fitStart) << c.name;
        EXPECT_EQ (fit.fitEnd, c.fitEnd) << c.name;
        EXPECT_NEAR (fit.slope, c.slope, 1e-9) << c.name;
        EXPECT_NEAR (fit.intercept, c.intercept, 1e-6) << c.name;
    }
}

TEST (FitDecay, LeastSquaresThroughNoise)
{
    auto levels = decayLine ({ -30.0f }, 300, -0.2);
    // Frame 2 becomes the peak, at -0.2 + 0.5 = 0.3 dB. After it the error alternates over more
    // than 200 fitted frames and nearly cancels, while a line drawn through two single frames
    // could be tilted by it.
    for (size_t k = 2; k < levels.size(); ++k)
        levels[k] += (k % 2 == 0) ? 0.5f : -0.5f;
    const DecayFit fit = DecayProbe::fitDecay (levels);
    EXPECT_NEAR (fit.slope, -0.2, 0.002);
}

TEST (Calibration, NeedsFourFittedFramesAndAFallingSlope)
{
    // fitDecay accepts three frames, but a calibration needs four: 15 levels leave frames 12 to
    // 14, and 16 levels leave 12 to 15.
    EXPECT_EQ (DecayProbe::measuredSlope (decayLine ({}, 14, -0.25)), 0.0); // three frames
    EXPECT_NEAR (DecayProbe::measuredSlope (decayLine ({}, 15, -0.25)), -0.25, 1e-9);

    const struct
    {
        // The correction is the measured slope over the expected one, so -0.15 / -0.3 = 0.5. A
        // measured slope that is zero, rising or not finite gives 1, which leaves the model
        // uncorrected.
        double measured, expected;
        float correction;
    } cases[] = {
        { -0.3, -0.3, 1.0f },
        { -0.15, -0.3, 0.5f },
        { -0.45, -0.3, 1.5f },
        { 0.0, -0.3, 1.0f },
        { 0.1, -0.3, 1.0f },
        { std::numeric_limits<double>::quiet_NaN(), -0.3, 1.0f },
        { -std::numeric_limits<double>::infinity(), -0.3, 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (DecayProbe::correction (c.measured, c.expected), c.correction) << c.measured;
}

TEST (Calibration, ExpectedSlopeFollowsTheDecayModel)
{
    // The plate's tone floor is its damping: the model is its decay time.
    EXPECT_NEAR (DecayProbe::expectedSlope (plate (1.0f), rate), -0.3, 1e-12);
    // -60 * 0.005 / 4 = -0.075.
    EXPECT_NEAR (DecayProbe::expectedSlope (plate (4.0f), rate), -0.075, 1e-12);
    EXPECT_NEAR (DecayProbe::expectedSlope (plate (0.1f), rate), -0.5, 1e-12); // clamped to 0.6 s

    // The hall calibrates at its floor (7407 Hz); a darker tone decays faster.
    EngineParams hall = DecayProbe::probeSettings (1, 2.0f);
    hall.tone = 1800.0f;
    // Turns the slope back into seconds: T = -60 * 0.005 / slope.
    const double predicted = -60.0 * 0.005 / DecayProbe::expectedSlope (hall, rate);
    EXPECT_LT (predicted, 1.95);
    EXPECT_GT (predicted, 1.0);
    hall.tone = 5000.0f; // damping above the floor: the model is exact
    EXPECT_NEAR (DecayProbe::modelDecaySeconds (hall, rate), 2.0, 1e-12);
}

TEST (DecayCurveModel, BuildsTheCurveFromASlot)
{
    // The two corrections differ, so a trace of the long factor in this short decay would change
    // the slope.
    const auto slot = slotWith ({ -30.0f, -10.0f, 0.0f, -2.0f }, { 0.5f, -0.5f }, -6.05f, 3, 1.0f, 2.0f);
    // 0.75 s plate: slope -60 / 0.75 * 0.005 = -0.4 dB per frame, short factor alone;
    // tail ceil(59.95 / 0.4) + 2 = 152 frames; 12.5 ms pre-delay adds 3 frames.
    const DecayCurve c = DecayProbe::curveFrom (slot, plate (0.75f, 12.5f), rate);
    ASSERT_TRUE (c.valid);
    // Three pre-delay frames and the slot's onset at frame 3 put the envelope at frame 6. The
    // 59.95 dB of the tail are the way from the fit offset of -6.05 down to -66.
    const int start = 6, envelope = 4, tail = 152;
    ASSERT_EQ (c.levels.size(), (size_t)(start + envelope + tail));
    for (int i = 0; i < start; ++i)
        EXPECT_EQ (c.levels[i], -200.0f) << i;
    for (int j = 0; j < envelope; ++j)
        EXPECT_EQ (c.levels[start + j], slot.envelope[j]);
    // Tail frame k, counted from 1, is the offset plus k slopes plus a residual, which starts
    // again from its first value when it runs out. Frame 1 gives -6.05 - 0.4 + 0.5 = -5.95, and
    // frame 152 uses the second residual.
    EXPECT_NEAR (c.levels[start + envelope], -6.05f - 0.4f + 0.5f, 1e-5);
    EXPECT_NEAR (c.levels[start + envelope + 1], -6.05f - 0.8f - 0.5f, 1e-5);
    EXPECT_NEAR (c.levels[start + envelope + 2], -6.05f - 1.2f + 0.5f, 1e-5);
    EXPECT_NEAR (c.levels.back(), -6.05f - 152 * 0.4f - 0.5f, 1e-4);
    EXPECT_EQ (c.bandLevels, c.levels);
    EXPECT_EQ (c.frameSeconds, 0.005);
    EXPECT_FLOAT_EQ ((float)c.rt60, 0.75f);
    EXPECT_FLOAT_EQ ((float)c.predelayMs, 12.5f);
    EXPECT_EQ (c.mode, 0);
    EXPECT_EQ (c.floorDb, -120.0f);
}

TEST (DecayCurveModel, StraightTailEndsJustBelowTheFloorLine)
{
    const auto slot = slotWith ({ 0.0f }, { 0.0f }, -5.0f, 0);
    for (float decay : { 0.6f, 1.3f, 2.0f, 5.5f, 10.0f })
    {
        // At 2 s the slope is -0.15, so the 61 dB from -5 to -66 take ceil (406.67) = 407 frames
        // and the tail has 409. The last level is then -66.35, and three frames earlier -65.9 is
        // still above the line.
        const DecayCurve c = DecayProbe::curveFrom (slot, plate (decay), rate);
        ASSERT_TRUE (c.valid);
        const size_t n = c.levels.size();
        EXPECT_LT (c.levels[n - 1], -66.0f) << decay;
        EXPECT_GE (c.levels[n - 4], -66.0f) << decay;
        for (size_t i = 2; i < n; ++i)
            ASSERT_LT (c.levels[i], c.levels[i - 1]);
    }
}

TEST (DecayCurveModel, CorrectionBlendsOnALogScale)
{
    const auto slot = slotWith ({ 0.0f }, { 0.0f }, -3.0f, 0, 1.0f, 2.0f);
    const struct
    {
        // The short factor holds up to 1 s and the long one from 4 s; between them the factor
        // moves evenly with the logarithm of the decay. 2 s lies halfway, so the factor is 1.5 and
        // the slope -1.5 * 0.15 = -0.225.
        float decay;
        double slope;
    } cases[] = {
        { 0.6f, -0.5 }, { 1.0f, -0.3 }, { 2.0f, -1.5 * 0.15 }, { 4.0f, -2.0 * 0.075 }, { 8.0f, -2.0 * 0.0375 },
    };
    for (const auto& c : cases)
    {
        const DecayCurve curve = DecayProbe::curveFrom (slot, plate (c.decay), rate);
        ASSERT_TRUE (curve.valid);
        // Index 0 is the single envelope frame; 1 and 2 are the first two tail frames.
        EXPECT_NEAR (curve.levels[2] - curve.levels[1], c.slope, 1e-4) << c.decay;
    }
}

TEST (DecayCurveModel, PlateDecayTimeIgnoresTheTone)
{
    const auto slot = slotWith ({ 0.0f }, { 0.0f }, -3.0f, 0);
    for (float tone : { 1500.0f, 5000.0f, 12000.0f, 20000.0f })
    {
        EngineParams p = plate (3.0f);
        p.tone = tone;
        EXPECT_EQ (DecayProbe::curveFrom (slot, p, rate).rt60, 3.0) << tone;
    }
    // The same decay in mode 1 does follow the tone: a dark one shortens the reported time.
    EngineParams hall = plate (3.0f);
    hall.mode = 1;
    hall.tone = 1800.0f;
    EXPECT_LT (DecayProbe::curveFrom (slot, hall, rate).rt60, 2.9);
}

TEST (DecayCurveModel, TailIsBoundedAndNeedsAFallingSlope)
{
    // A vanishing correction would make the tail endless: it stops at 12 s.
    const auto slow = slotWith ({ 0.0f, -1.0f }, { 0.0f }, -3.0f, 2, 1e-6f, 1e-6f);
    const DecayCurve capped = DecayProbe::curveFrom (slow, plate (2.0f), rate);
    ASSERT_TRUE (capped.valid);
    // Two onset frames, two envelope frames and 12 / 0.005 = 2400 tail frames.
    EXPECT_EQ (capped.levels.size(), (size_t)(2 + 2 + 2400));

    // None of these factors gives a finite falling slope, and the curve must come back empty, not
    // partly filled.
    const float bad[] = { 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity() };
    for (float correction : bad)
    {
        const auto slot = slotWith ({ 0.0f }, { 0.0f }, -3.0f, 0, correction, correction);
        const DecayCurve c = DecayProbe::curveFrom (slot, plate (2.0f), rate);
        EXPECT_FALSE (c.valid) << correction;
        EXPECT_TRUE (c.levels.empty()) << correction;
    }

    // A fit offset already below the line gives one silent tail frame.
    const auto deep = slotWith ({ 0.0f }, { 0.0f }, -90.0f, 0);
    const DecayCurve d = DecayProbe::curveFrom (deep, plate (2.0f), rate);
    ASSERT_EQ (d.levels.size(), 2u);
    EXPECT_EQ (d.levels[1], -200.0f);
}

TEST (DecayCurveModel, SettingsAreSanitisedAndPredelayLimited)
{
    const auto slot = slotWith ({ 0.0f }, { 0.0f }, -3.0f, 0);
    EngineParams p = plate (2.0f);
    p.decay = std::numeric_limits<float>::quiet_NaN();   // back to 2 s
    p.predelay = std::numeric_limits<float>::infinity(); // back to 10 ms
    const DecayCurve c = DecayProbe::curveFrom (slot, p, rate);
    ASSERT_TRUE (c.valid);
    EXPECT_EQ (c.rt60, 2.0);
    // 10 ms are two silent frames, so the envelope starts at index 2.
    EXPECT_EQ (c.levels[1], -200.0f);
    EXPECT_EQ (c.levels[2], 0.0f);

    p.predelay = 1e9f; // the engine stops at 100 ms: 20 frames
    const DecayCurve far = DecayProbe::curveFrom (slot, p, rate);
    EXPECT_EQ (far.levels[20], 0.0f);
}

TEST (DecayProbeState, NotReadyGivesAnInvalidCurve)
{
    DecayProbe probe;
    EXPECT_FALSE (probe.isReady());
    // A curve may be asked for before there is a measurement; the answer is marked invalid and
    // holds no levels.
    const DecayCurve c = probe.curveFor (EngineParams {}, rate);
    EXPECT_FALSE (c.valid);
    EXPECT_TRUE (c.levels.empty());
    EXPECT_TRUE (c.bandLevels.empty());
    for (int t = 0; t < DecayProbe::tankCount; ++t)
    {
        EXPECT_TRUE (probe.slot (t).envelope.empty());
        EXPECT_EQ (probe.slot (t).shortCorrection, 1.0f);
        EXPECT_EQ (probe.slot (t).longCorrection, 1.0f);
    }
}
