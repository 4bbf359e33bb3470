/*
 * Pins the tank voicings, the decay calibration and the parameter mappings to fixed numbers. A
 * mode value selects a tank index, voicingFor turns the index into a set of constants and tap
 * tables, and decayModel turns tank, decay and tone into a gain. The tone tests join these parts:
 * dampingFrequency is checked as the inverse of mapTone, and toneFloor as the limit that decayGain
 * applies before it asks decayModel. Expected tables are indexed by tank number, in the order
 * plate, hall, ambience, room, so a renumbered tank breaks them. No state passes from one test to
 * the next.
 */
#include "engine/Voicing.h"
#include "engine/DecayModel.h"
#include "engine/EngineParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quorvane::space::engines;

namespace
{
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
// The tones whose gains are added up for each row sum below. The first and last are also the
// limits at which decayModel holds its tone argument.
constexpr double tonePoints[] = { 1500, 2200, 3300, 5000, 7500, 11000, 16000, 20000 };
} // namespace

TEST (TankSelection, ModeIsLimitedBeforeItIsTruncated)
{
    // Converting an infinite, NaN or too large float to int is undefined in C++, so the limit to
    // 0..3 has to come before the cast. Inside the range the fraction is dropped, not rounded:
    // 2.999 gives tank 2. NaN fails every ordered comparison and must still end at tank 0.
    const struct
    {
        float mode;
        int tank;
    } cases[] = {
        { 0.7f, 0 }, { 2.0f, 2 },  { 7.0f, 3 },   { -1.0f, 0 }, { 1.0f, 1 }, { 2.999f, 2 },
        { 3.0f, 3 }, { 1e30f, 3 }, { -1e30f, 0 }, { inf, 3 },   { -inf, 0 }, { notANumber, 0 },
    };
    for (auto c : cases)
    {
        EngineParams p;
        p.mode = c.mode;
        EXPECT_EQ (p.tankIndex(), c.tank) << c.mode;
    }
}

TEST (TankSelection, SlopeChoicesMapToSixTwelveOrTwentyFour)
{
    // The choice is cut to a whole index and held to 0..2, which selects 6, 12 or 24 dB: 0.9 stays
    // at 6 and 1.5 at 12. NaN falls to the lowest slope, as it falls to the lowest tank above.
    const struct
    {
        float choice;
        int db;
    } cases[] = {
        { 0.0f, 6 },  { 0.9f, 6 },   { -5.0f, 6 }, { 1.0f, 12 }, { 1.5f, 12 },      { 2.0f, 24 },
        { 7.0f, 24 }, { 1e20f, 24 }, { inf, 24 },  { -inf, 6 },  { notANumber, 6 },
    };
    for (auto c : cases)
        EXPECT_EQ (EngineParams::slopeDb (c.choice), c.db) << c.choice;
}

TEST (Voicings, HoldTheirConstants)
{
    // One row per tank, looked up by index. The numbers are compared exactly, since they are
    // stored constants and not results of a calculation.
    const struct
    {
        bool onset, motion;
        double size, modulationScale, toneScale, bandwidthScale, toneFloorHz, diffusionScale, decayDiffusionScale,
            decayDiffusion2, lfoRate, crossFeed;
        int earlyCount, tapCount;
        bool shaped;
    } expected[] = {
        { true, true, 1.0, 1.0, 1.0, 1.0, 0, 1.0, 1.0, -1, 1, 0, 0, 0, false },
        { false, false, 1.1, 0, 0.27, 0.18, 2000, 0.5, 0.6, 0.3, 1, 0, 0, 10, true },
        { false, true, 0.5, 0.5, 0.55, 0.6, 2000, 0.5, 1.0, -1, 2, 0.09, 12, 0, true },
        { false, false, 0.9, 0, 1.0, 0.19, 2000, 1.0, 0.5, 0.25, 1, 0, 0, 13, true },
    };
    for (int t = 0; t < numTanks; ++t)
    {
        const auto v = voicingFor (t);
        const auto& e = expected[t];
        SCOPED_TRACE (t);
        EXPECT_EQ (v.onset, e.onset);
        EXPECT_EQ (v.motion, e.motion);
        EXPECT_EQ (v.size, e.size);
        EXPECT_EQ (v.modulationScale, e.modulationScale);
        EXPECT_EQ (v.toneScale, e.toneScale);
        EXPECT_EQ (v.bandwidthScale, e.bandwidthScale);
        EXPECT_EQ (v.toneFloorHz, e.toneFloorHz);
        EXPECT_EQ (v.diffusionScale, e.diffusionScale);
        EXPECT_EQ (v.decayDiffusionScale, e.decayDiffusionScale);
        EXPECT_EQ (v.decayDiffusion2, e.decayDiffusion2);
        EXPECT_EQ (v.lfoRate, e.lfoRate);
        EXPECT_EQ (v.crossFeed, e.crossFeed);
        EXPECT_EQ (v.earlyCount, e.earlyCount);
        EXPECT_EQ (v.tapCount, e.tapCount);
        // Here shaped() is false for the plate alone, the one row whose tone floor is 0. The tone
        // map tests below rely on that split.
        EXPECT_EQ (v.shaped(), e.shaped);
        // The four tanks share one seed, so it is checked against a literal and has no column in
        // the table.
        EXPECT_EQ (v.seed, 1374496523u);
    }
    // These early-reflection fields are checked for the ambience tank only, the one row above with
    // a nonzero earlyCount.
    const auto a = voicingFor (ambienceTank);
    EXPECT_EQ (a.earlySpanMs, 60.0);
    EXPECT_EQ (a.earlyPlateauMs, 15.0);
    EXPECT_EQ (a.earlyFadeMs, 18.0);
    EXPECT_EQ (a.earlyGain, 1.9);
    EXPECT_EQ (a.earlyModulationMs, 3.0);
    EXPECT_EQ (a.earlyLfoSeconds, 2.0);
    EXPECT_EQ (a.earlyLfoGroup, 4);
    EXPECT_EQ (voicingFor (-3).size, 1.0); // out of range: nearest tank
    EXPECT_EQ (voicingFor (9).size, 0.9);
}

TEST (Voicings, TapTablesMatchTheirChecksums)
{
    // Per side: rows, sum of lines, of positions, of gains (dB), of signs and
    // of modulation times.
    const struct
    {
        // Sums do not depend on the order of the rows, so two swapped rows would pass here. The
        // spot checks in the next test pin single rows by their index.
        int tank;
        bool left;
        int rows, lines, positions;
        double gains;
        int signs;
        double modulation;
    } cases[] = {
        { hallTank, true, 10, 17, 16192, 1.0, -2, 18.0 },
        { hallTank, false, 10, 17, 15471, 1.0, -2, 18.0 },
        { roomTank, true, 13, 19, 17362, 14.0, -1, 0.0 },
        { roomTank, false, 13, 18, 16791, 11.0, -1, 0.0 },
    };
    for (auto c : cases)
    {
        const auto v = voicingFor (c.tank);
        // A reference into v, which therefore has to stay alive for the whole loop body.
        const auto& taps = c.left ? v.tapsLeft : v.tapsRight;
        int lines = 0, positions = 0, signs = 0;
        double gains = 0.0, modulation = 0.0;
        for (int r = 0; r < v.tapCount; ++r)
        {
            lines += taps[r].line;
            positions += taps[r].position;
            gains += taps[r].gainDb;
            // The cast loses nothing as long as each sign is exactly +1 or -1, which the
            // expectation in this loop enforces. A hall sum of -2 over 10 rows means 4 positive
            // and 6 negative taps.
            signs += static_cast<int> (taps[r].sign);
            modulation += taps[r].modulationMs;
            EXPECT_TRUE (taps[r].sign == 1.0 || taps[r].sign == -1.0);
        }
        SCOPED_TRACE (testing::Message() << c.tank << (c.left ? " left" : " right"));
        EXPECT_EQ (v.tapCount, c.rows);
        EXPECT_EQ (lines, c.lines);
        EXPECT_EQ (positions, c.positions);
        // Sums of doubles may carry rounding error, so this allows a few units in the last place,
        // where the integer sums must match exactly.
        EXPECT_DOUBLE_EQ (gains, c.gains);
        EXPECT_EQ (signs, c.signs);
        EXPECT_DOUBLE_EQ (modulation, c.modulation);
    }
}

TEST (Voicings, TapTableSpotChecks)
{
    const auto hall = voicingFor (hallTank);
    const auto room = voicingFor (roomTank);
    const struct
    {
        // Bound by reference to rows reached through hall and room, so both voicings are declared
        // before this table and outlive it.
        const TapRow& row;
        int line, position;
        double gainDb, sign, modulationMs;
    } cases[] = {
        { hall.tapsLeft[0], 1, 266, -5, +1, 0 },  { hall.tapsLeft[3], 0, 1990, -4, -1, 6 },
        { hall.tapsLeft[7], 5, 1996, 4, +1, 6 },  { hall.tapsRight[4], 0, 3100, -1, +1, 6 },
        { hall.tapsRight[9], 5, 121, 4, -1, 0 },  { room.tapsLeft[2], 1, 600, 0, +1, 0 },
        { room.tapsLeft[9], 3, 1913, 7, -1, 0 },  { room.tapsRight[0], 0, 190, -2, +1, 0 },
        { room.tapsRight[12], 5, 121, 3, -1, 0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.row.line, c.line) << c.position;
        EXPECT_EQ (c.row.position, c.position);
        EXPECT_EQ (c.row.gainDb, c.gainDb) << c.position;
        EXPECT_EQ (c.row.sign, c.sign) << c.position;
        EXPECT_EQ (c.row.modulationMs, c.modulationMs) << c.position;
    }
}

TEST (DecayLimits, ClampPerTank)
{
    // The lower limit depends on the tank: 0.6 for the plate, 0.25 for the ambience, and 0.3 or
    // less for the hall, which passes 0.3 through. The cases above the range come back as 10.
    const struct
    {
        int tank;
        double decay, expected;
    } cases[] = {
        { plateTank, 0.3, 0.6 },     { hallTank, 0.3, 0.3 },    { roomTank, 25.0, 10.0 },
        { ambienceTank, 0.1, 0.25 }, { plateTank, 11.0, 10.0 }, { hallTank, 4.0, 4.0 },
    };
    for (auto c : cases)
        EXPECT_EQ (clampDecay (c.tank, c.decay), c.expected) << c.tank << " " << c.decay;

    EngineParams p;
    p.mode = 0.0f;
    p.decay = 0.3f;
    // With mode 0 the plate is selected and its minimum replaces 0.3.
    EXPECT_EQ (p.effectiveDecay(), 0.6);
    p.mode = 1.0f;
    // The parameter is a float, and 0.3f widened to double is not the double 0.3. The exact
    // comparison needs the same widening on the expected side.
    EXPECT_EQ (p.effectiveDecay(), static_cast<double> (0.3f));
}

TEST (DecayModel, ReturnsTheTabulatedGainAtEveryGridPoint)
{
    // Row sums of the calibration grid, D0..D10.
    const double rowSums[numTanks][11] = {
        { 0.04, 0.04, 1.262626, 2.125058, 3.114677, 4.167197, 5.019019, 5.764675, 6.392633, 6.835408, 7.16187 },
        { 0.208671, 0.576233, 1.2594, 2.090749, 3.171536, 4.153499, 4.980574, 5.691056, 6.316999, 6.795569, 7.13442 },
        { 1.676187, 2.66063, 3.733257, 4.619754, 5.357251, 5.985167, 6.521008, 6.914953, 7.232085, 7.470285, 7.639566 },
        { 0.246941, 0.760569, 1.76447, 2.685569, 3.651283, 4.622795, 5.361508, 5.992702, 6.534195, 6.924444, 7.223518 },
    };
    for (int t = 0; t < numTanks; ++t)
        for (int k = 0; k <= 10; ++k)
        {
            double sum = 0.0;
            for (double tone : tonePoints)
                sum += decayModel (t, decayPoint (k), tone);
            // The sums are written to six decimals, so the tolerance has to leave room for that
            // rounding.
            EXPECT_NEAR (sum, rowSums[t][k], 2e-6) << "tank " << t << " D" << k;
        }

    // Starts at the hall, because the plate has no entry here; hence the index t - 1.
    const double shortSums[] = { 0.133173, 0.493491, 0.117116 }; // D-1
    for (int t = hallTank; t <= roomTank; ++t)
    {
        double sum = 0.0;
        for (double tone : tonePoints)
            sum += decayModel (t, 0.2899118654710782, tone);
        EXPECT_NEAR (sum, shortSums[t - 1], 2e-6) << t;
        // D-2, D-3 and D-4. Neighbouring grid points differ by a constant factor of about 1.3797,
        // the fifth root of 5: five steps lead from 0.4 at D0 to 2.0 at D5. From D-2 down the gain
        // is flat at 0.005.
        for (double d : { 0.21012222435230138, 0.1522923150972703, 0.11037837291689719 })
            for (double tone : tonePoints)
                EXPECT_NEAR (decayModel (t, d, tone), 0.005, 1e-9) << t << " " << d;
    }
}

TEST (DecayModel, SpotValues)
{
    const struct
    {
        int tank, k;
        double tone, gain;
    } cases[] = {
        { plateTank, 5, 5000, 0.515191 },    { plateTank, 10, 20000, 0.880716 }, { plateTank, 2, 1500, 0.171698 },
        { hallTank, 0, 11000, 0.025276 },    { hallTank, 8, 3300, 0.795831 },    { ambienceTank, 4, 16000, 0.649799 },
        { ambienceTank, 9, 2200, 0.948256 }, { roomTank, 6, 7500, 0.662572 },    { roomTank, 1, 1500, 0.101207 },
    };
    for (auto c : cases)
        EXPECT_NEAR (decayModel (c.tank, decayPoint (c.k), c.tone), c.gain, 1e-9)
            << c.tank << " D" << c.k << " " << c.tone;
    // Decay 2.0 is grid point D5, so this repeats the first case through a plain decay value
    // instead of decayPoint.
    EXPECT_NEAR (decayModel (plateTank, 2.0, 5000.0), 0.515191, 1e-9);
    EXPECT_NEAR (decayPoint (-4), 0.11037837291689719, 1e-15);
    EXPECT_NEAR (decayPoint (5), 2.0, 1e-15);
}

TEST (DecayModel, GrowsWithTheDecayTimeAndStaysBelowOne)
{
    // 2600 and 9000 are not grid tones, so the growth is also checked where the gain is
    // interpolated over tone.
    for (int t = 0; t < numTanks; ++t)
        for (double tone : { 1500.0, 2600.0, 5000.0, 9000.0, 20000.0 })
        {
            // From the shortest decay each tank accepts.
            double previous = 0.0;
            // Asking for a decay of 0 yields the tank's own minimum, for example 0.25 for the
            // ambience. Steps of 1 % then visit many points between the grid decays, about 370 for
            // that tank.
            for (double d = clampDecay (t, 0.0); d <= 10.0; d *= 1.01)
            {
                const double g = decayModel (t, d, tone);
                // The slack covers rounding where the curve is flat; a real drop between two steps
                // still fails.
                EXPECT_GE (g, previous - 1e-12) << t << " " << d << " " << tone;
                EXPECT_LT (g, 0.97);
                previous = g;
            }
        }
}

TEST (DecayModel, ShortDecaysAndTonesAreLimited)
{
    for (double tone : { 1500.0, 5000.0, 12000.0 })
    {
        // Exact equality: a decay outside the range gives the very same result as the limit
        // itself. The hall reaches down to D-4, while the plate already stops at D0, which is 0.4.
        EXPECT_EQ (decayModel (hallTank, 0.05, tone), decayModel (hallTank, 0.11037837291689719, tone));
        EXPECT_EQ (decayModel (plateTank, 0.1, tone), decayModel (plateTank, 0.4, tone));
        EXPECT_EQ (decayModel (roomTank, 40.0, tone), decayModel (roomTank, 10.0, tone));
    }
    EXPECT_EQ (decayModel (roomTank, 2.0, 500.0), decayModel (roomTank, 2.0, 1500.0));
    EXPECT_EQ (decayModel (roomTank, 2.0, 30000.0), decayModel (roomTank, 2.0, 20000.0));
    // Between grid tones the gain lies between its neighbours.
    const double between = decayModel (hallTank, 2.0, 4000.0);
    // 4000 Hz lies between the grid tones 3300 and 5000. The two bounds are the hall's gains at
    // D5, given to six decimals, hence the margin of 1e-6.
    EXPECT_GT (between, 0.524782 - 1e-6);
    EXPECT_LT (between, 0.525102 + 1e-6);
    // Continuous where the short-decay bracket meets the main grid.
    EXPECT_NEAR (decayModel (ambienceTank, 0.3999999, 5000), decayModel (ambienceTank, 0.4, 5000), 1e-5);
}

TEST (ToneMap, DampingFrequencyInvertsTheVoicingsToneMap)
{
    // Close to the top the plate's setting snaps to the full 20000, while 19000 passes unchanged.
    // At the low end the result never goes below 1500.
    EXPECT_EQ (dampingFrequency (plateTank, 19995.0f), 20000.0);
    EXPECT_EQ (dampingFrequency (plateTank, 19000.0f), 19000.0);
    EXPECT_EQ (dampingFrequency (plateTank, 1000.0f), 1500.0);
    // The hall's map tops out at 0.27 * 20000 = 5400, so a setting of 9000 cannot be reached and
    // ends at that maximum.
    EXPECT_NEAR (voicingFor (hallTank).mapTone (dampingFrequency (hallTank, 9000.0f)), 5400.0, 1e-9);

    // Within each tone control's range the tank's damping corner is the setting.
    const struct
    {
        // The upper end is the tank's toneScale times 20000: 0.27 gives 5400, 0.55 gives 11000 and
        // 1.0 gives 20000.
        int tank;
        double lo, hi;
    } ranges[] = {
        { hallTank, 1800, 5400 },
        { ambienceTank, 1800, 11000 },
        { roomTank, 1850, 20000 },
    };
    for (auto r : ranges)
    {
        const auto v = voicingFor (r.tank);
        EXPECT_NEAR (v.mapTone (20000.0), r.hi, 1e-9);
        EXPECT_NEAR (v.mapTone (1500.0), 1000.0, 1e-9);
        for (double tone = r.lo; tone <= r.hi; tone *= 1.05)
        {
            const double hz = dampingFrequency (r.tank, static_cast<float> (tone));
            EXPECT_GE (hz, 1500.0);
            EXPECT_LE (hz, 20000.0);
            // dampingFrequency received the setting as a float, so the expected value takes the
            // same rounding. The tolerance grows with the tone, at one part in a million.
            EXPECT_NEAR (v.mapTone (hz), static_cast<float> (tone), 1e-6 * tone) << r.tank << " " << tone;
        }
    }
}

TEST (ToneMap, ShapedMapIsLogarithmicBelowThePivot)
{
    const auto hall = voicingFor (hallTank);
    // Inputs below 1500 Hz do not go lower: 1000 and 1500 both map to 1000.
    EXPECT_EQ (hall.mapTone (1000.0), 1000.0);
    // At the pivot the logarithmic part must meet the plain scaling by toneScale, which is 0.27
    // for the hall; otherwise the map would jump there.
    EXPECT_NEAR (hall.mapTone (toneMapPivot), 0.27 * toneMapPivot, 1e-9);
    EXPECT_EQ (hall.mapTone (30000.0), 5400.0);
    // Halfway on a log axis between 1500 Hz and the pivot: the geometric mean.
    EXPECT_NEAR (hall.mapTone (std::sqrt (1500.0 * toneMapPivot)), std::sqrt (1000.0 * 0.27 * toneMapPivot), 1e-6);
    // The plate is not shaped: a low tone passes through unchanged, even under 1000 Hz, and only
    // the 20000 Hz ceiling applies.
    const auto plate = voicingFor (plateTank);
    EXPECT_EQ (plate.mapTone (700.0), 700.0);
    EXPECT_EQ (plate.mapTone (25000.0), 20000.0);
}

TEST (ToneMap, ToneFloorOfTheCalibration)
{
    // The input is raised until toneScale times it reaches the tank's toneFloorHz. For the hall
    // 3000 * 0.27 = 810 is under 2000, so the result is 2000 / 0.27, about 7407; 9000 * 0.27 =
    // 2430 is enough and stays. The plate's floor is 0, so nothing is raised.
    const struct
    {
        int tank;
        double hz, expected;
    } cases[] = {
        { hallTank, 3000, 2000.0 / 0.27 }, { plateTank, 3000, 3000 }, { ambienceTank, 3000, 2000.0 / 0.55 },
        { roomTank, 3000, 3000 },          { roomTank, 1500, 2000 },  { hallTank, 9000, 9000 },
    };
    for (auto c : cases)
        EXPECT_DOUBLE_EQ (toneFloor (c.tank, c.hz), c.expected) << c.tank << " " << c.hz;
    EXPECT_NEAR (toneFloor (hallTank, 3000), 7407.4, 0.05);
}

TEST (EffectiveSettings, LowCutLowPassAndDecayGain)
{
    EngineParams p;
    EXPECT_EQ (p.effectiveLowCut(), 150.0);
    // A switch value of 0.4 counts as off, and the cut then rests at 20 Hz instead of 150.
    p.cuton = 0.4f;
    EXPECT_EQ (p.effectiveLowCut(), 20.0);
    EXPECT_EQ (p.effectiveLowPass(), 20000.0);
    p.lpfon = 1.0f;
    EXPECT_EQ (p.effectiveLowPass(), 8000.0);
    p.lpf = 20000.0f;
    // With the filter on the corner stops at 19999, so it stays distinct from the 20000 that
    // stands for off.
    EXPECT_EQ (p.effectiveLowPass(), 19999.0);

    p.tone = 1800.0f; // below the Hall's floor of 2000 / 0.27 Hz once mapped
    p.decay = 2.0f;
    EXPECT_EQ (p.decayGain (hallTank), decayModel (hallTank, 2.0, 2000.0 / 0.27));
    // The plate has no tone floor, so 1800 reaches the model as it is.
    EXPECT_EQ (p.decayGain (plateTank), decayModel (plateTank, 2.0, 1800.0));
}

TEST (EffectiveSettings, DeessBand)
{
    // The lower edge is first raised to at least 1000, then the upper edge is held between 1.15
    // times the lower edge and 20000. The centre is the geometric mean and q is the centre divided
    // by the width. For 500 and 800 the edges become 1000 and 1150, so the centre is 1072.4 and q
    // is 1072.4 / 150 = 7.149. That is the largest q, as the narrowest band is always 15 % wide.
    const struct
    {
        float lo, hi;
        double centre, q;
    } cases[] = {
        { 5000, 9000, std::sqrt (5000.0 * 9000.0), std::sqrt (5000.0 * 9000.0) / 4000.0 },
        { 5000, 5100, std::sqrt (5000.0 * 5750.0), std::sqrt (5000.0 * 5750.0) / 750.0 },
        { 500, 800, std::sqrt (1000.0 * 1150.0), 7.14920 },
        { 2000, 20000, std::sqrt (2000.0 * 20000.0), 0.35136 },
        { 16000, 30000, std::sqrt (16000.0 * 20000.0), 4.47214 },
        { 2000, 100000, std::sqrt (2000.0 * 20000.0), 0.35136 },
    };
    for (auto c : cases)
    {
        EngineParams p;
        p.deesslo = c.lo;
        p.deesshi = c.hi;
        double centre = 0.0, q = 0.0;
        p.deessBand (centre, q);
        EXPECT_NEAR (centre, c.centre, 1e-9) << c.lo << " " << c.hi;
        EXPECT_NEAR (q, c.q, 1e-5) << c.lo << " " << c.hi;
    }
    EngineParams narrow;
    narrow.deesslo = 5000.0f;
    narrow.deesshi = 5100.0f;
    double centre = 0.0, q = 0.0;
    narrow.deessBand (centre, q);
    EXPECT_NEAR (q, 7.15, 0.001);
}
