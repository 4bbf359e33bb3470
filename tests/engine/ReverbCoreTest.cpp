/*
 * Drives ReverbCore from outside through prepare, reset, process and the static mixGains, and
 * checks gains, meters and output samples. Many tests send the same seeded noise through two
 * cores, or compare a reused core with a new one, and demand exactly equal floats, so the engine
 * has to be deterministic. Others send broken or extreme values and demand finite output. In a
 * process call the left buffer is both input and output, the right output may be null, and the
 * right input may share memory with either output. Settings arrive with each call, so a change
 * glides on from the state the previous call left.
 */
#include "engine/ReverbCore.h"

#include "ReverbMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace reverb_measure;

namespace
{
constexpr double fs = 48000.0;
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

/** Every optional stage at work: de-esser, bass mono, narrow width, a steep low-pass. */
EngineParams busyParams()
{
    EngineParams p;
    p.mode = 2.0f;
    p.mix = 50.0f;
    p.deesson = 1.0f;
    p.deessthr = -50.0f;
    p.monoon = 1.0f;
    p.monobass = 200.0f;
    p.width = 60.0f;
    p.lpfon = 1.0f;
    p.lpfslope = 2.0f;
    p.lpf = 6000.0f;
    return p;
}

// A new core for each render keeps tails, glides and modulators of one case out of the next, which
// the exact comparisons depend on.
Stereo renderFresh (const EngineParams& p, const std::vector<float>& l, const std::vector<float>& r, int block)
{
    ReverbCore core;
    core.prepare (fs, p);
    return render (core, l, r, p, block);
}
} // namespace

TEST (ReverbCoreMix, GainsFollowTheMixLaw)
{
    struct Case
    {
        float mix;
        double dry, wet;
    };
    // Dry stays at 1 up to a mix of 50 and then falls to 0, while wet climbs to 0.3162 (-10 dB) at
    // 50 and stays there. Halfway along its moving side each gain stands at a third of its full
    // value: wet 0.3162 / 3 = 0.1054 at 25, dry 1/3 at 75. Mixes outside 0 to 100 act as the
    // nearer end.
    const Case cases[] = {
        { -10.0f, 1.0, 0.0 },
        { 0.0f, 1.0, 0.0 },
        { 25.0f, 1.0, 0.10540925533894598 },
        { 50.0f, 1.0, 0.31622776601683794 },
        { 75.0f, 1.0 / 3.0, 0.31622776601683794 },
        { 100.0f, 0.0, 0.31622776601683794 },
        { 250.0f, 0.0, 0.31622776601683794 },
    };
    for (const auto& c : cases)
    {
        EngineParams p;
        p.mode = 1.0f;
        p.mix = c.mix;
        const auto g = ReverbCore::mixGains (p);
        EXPECT_NEAR (g.dry, c.dry, 1e-7) << c.mix;
        // Mode 1 selects tank 1, so the expected wet gain also carries that tank's trim of -0.8
        // dB.
        EXPECT_NEAR (g.tank[1], c.wet * 0.9120108393559098, 1e-7) << c.mix;
    }
}

TEST (ReverbCoreMix, OnlyTheSelectedTankSoundsWithItsTrim)
{
    struct Case
    {
        float mode;
        int tank;
        double trim;
    };
    // A fractional mode rounds down, as 0.7 does to tank 0, and one out of range takes the nearest
    // tank. The 1e30 cases need that limit applied before the conversion to int, because
    // converting a float that an int cannot hold is undefined in C++.
    const Case cases[] = {
        { 0.0f, 0, 1.0327614057613974 },                                     // +0.28 dB
        { 0.7f, 0, 1.0327614057613974 },    { 1.0f, 1, 0.9120108393559098 }, // -0.8 dB
        { 2.0f, 2, 0.7516228940182055 },                                     // -2.48 dB
        { 3.0f, 3, 0.7498942093324559 },                                     // -2.5 dB
        { 7.0f, 3, 0.7498942093324559 },    { -1.0f, 0, 1.0327614057613974 },
        { 1.0e30f, 3, 0.7498942093324559 }, { -1.0e30f, 0, 1.0327614057613974 },
    };
    for (const auto& c : cases)
    {
        EngineParams p;
        p.mode = c.mode;
        p.mix = 100.0f;
        const auto g = ReverbCore::mixGains (p);
        for (int t = 0; t < ReverbCore::numTanks; ++t)
            EXPECT_NEAR (g.tank[(size_t)t], t == c.tank ? 0.31622776601683794 * c.trim : 0.0, 1e-7)
                << "mode " << c.mode << " tank " << t;
    }
}

TEST (ReverbCoreMix, MixZeroGivesTheInputExactlyAfterComingFromFullyWet)
{
    ReverbCore core;
    EngineParams wet;
    wet.mix = 100.0f;
    core.prepare (fs, wet);
    Noise noise;
    render (core, noise.block (4800, 0.5f), noise.block (4800, 0.5f), wet, 256);

    EngineParams dry = wet;
    dry.mix = 0.0f;
    const auto l = noise.block (48000, 0.5f), r = noise.block (48000, 0.5f);
    const auto out = render (core, l, r, dry, 512);
    // The first 38400 samples (0.8 s) are left out to let the gains glide from fully wet to dry.
    // Exact equality then requires the wet gain to have reached zero itself, not just a very small
    // value.
    for (size_t i = 38400; i < l.size(); ++i)
    {
        ASSERT_EQ (out.left[i], l[i]) << i;
        ASSERT_EQ (out.right[i], r[i]) << i;
    }
}

TEST (ReverbCoreMix, FullyWetHasNoDryPartAndMetersSeparateDryFromWet)
{
    ReverbCore core;
    EngineParams p;
    p.mix = 100.0f;
    core.prepare (fs, p);
    Noise noise;
    auto l = noise.block (2048, 0.5f), r = noise.block (2048, 0.5f);
    std::vector<float> outR (l.size());
    BlockMeters m;
    core.process (l.data(), outR.data(), r.data(), (int)l.size(), p, m);
    // The core was prepared at mix 100, so the dry gain starts at zero and no glide can leak into
    // the dry meters.
    EXPECT_EQ (m.dryPeak, 0.0);
    EXPECT_EQ (m.drySumSquares, 0.0);
    EXPECT_GT (m.wetPeak, 0.0);
    EXPECT_GT (m.wetSumSquares, 0.0);

    p.mix = 30.0f; // dry at full level
    // Reset puts the gains straight at the new mix. A glide up from the dry gain of 0 would still
    // be under way at sample 100, and the peak would read below 0.9.
    core.reset (p);
    std::vector<float> quietL (512, 0.0f), quietR (512, 0.0f);
    quietR[100] = -0.9f;
    quietL[300] = 0.4f;
    core.process (quietL.data(), nullptr, quietR.data(), 512, p, m);
    EXPECT_FLOAT_EQ ((float)m.dryPeak, 0.9f); // the right channel counts without a right output
    EXPECT_NEAR (m.drySumSquares, 0.81 + 0.16, 1e-6);
    // With ducker and de-esser idle, the meters show their neutral readings: 0 dB of gain change
    // and a detector floor of -120 dB.
    EXPECT_EQ (m.duckGainDb, 0.0f);
    EXPECT_EQ (m.detectorDb, -120.0f);
    EXPECT_EQ (m.deessGainDb, 0.0f);
    EXPECT_EQ (m.deessLevelDb, -120.0f);
}

TEST (ReverbCore, MetersNameTheActiveTankEvenForEmptyCalls)
{
    ReverbCore core;
    core.prepare (fs, EngineParams {});
    struct Case
    {
        float mode;
        int tank;
    };
    // Finite modes are limited to the range, so 1e30 gives tank 3, but infinity gives tank 0: a
    // non-finite mode is replaced, not limited.
    for (const Case c : { Case { 0.2f, 0 }, Case { 1.9f, 1 }, Case { 2.0f, 2 }, Case { 9.0f, 3 }, Case { 1.0e30f, 3 },
                          Case { -5.0f, 0 }, Case { notANumber, 0 }, Case { infinity, 0 } })
    {
        EngineParams p;
        p.mode = c.mode;
        BlockMeters m;
        // An impossible tank number makes the test fail if a call with zero samples returns before
        // filling in the meters.
        m.activeTank = -7;
        float x = 0.5f;
        core.process (&x, nullptr, &x, 0, p, m);
        EXPECT_EQ (m.activeTank, c.tank) << c.mode;
        EXPECT_EQ (x, 0.5f);
        EXPECT_EQ (m.wetPeak, 0.0);
    }
}

TEST (ReverbCore, ProcessBeforePrepareGivesSilenceAndNeutralMeters)
{
    ReverbCore core;
    core.reset (EngineParams {}); // nothing to reset yet
    EXPECT_FALSE (core.isPrepared());

    // The buffers start with non-zero values, so the zeros below prove that an unprepared core
    // writes silence to the left, right, mid and side outputs instead of leaving them untouched.
    std::vector<float> l (300, 0.7f), r (300, -0.7f), mid (300, 1.0f), side (300, 1.0f);
    BlockMeters m;
    core.process (l.data(), r.data(), r.data(), 300, EngineParams {}, m, mid.data(), side.data());
    for (size_t i = 0; i < l.size(); ++i)
    {
        ASSERT_EQ (l[i], 0.0f);
        ASSERT_EQ (r[i], 0.0f);
        ASSERT_EQ (mid[i], 0.0f);
        ASSERT_EQ (side[i], 0.0f);
    }
    EXPECT_EQ (m.dryPeak, 0.0);
    EXPECT_EQ (m.wetSumSquares, 0.0);
    EXPECT_EQ (m.deessLevelDb, -120.0f);
}

TEST (ReverbCore, UnusableSampleRatesFallBackTo48k)
{
    // Zero, negative, NaN and infinite rates are each replaced by 48000, and the core must then
    // render normally.
    for (double rate : { 0.0, -44100.0, (double)notANumber, (double)infinity })
    {
        ReverbCore core;
        core.prepare (rate, EngineParams {});
        EXPECT_EQ (core.getSampleRate(), 48000.0) << rate;
        Noise noise;
        const auto out = render (core, noise.block (1024, 0.5f), noise.block (1024, 0.5f), EngineParams {}, 256);
        for (float y : out.left)
            ASSERT_TRUE (std::isfinite (y));
    }
}

TEST (ReverbCore, AnySplitOfALongBlockGivesTheSameOutput)
{
    Noise noise (99u);
    const auto l = noise.block (12000, 0.5f), r = noise.block (12000, 0.5f);
    for (const auto& p : { EngineParams {}, busyParams() })
    {
        const auto whole = renderFresh (p, l, r, (int)l.size());
        // Sizes such as 7 and 255 make calls end at uneven places. The output stays equal only if
        // glides, modulators and other periodic updates advance by samples processed, not by calls
        // to process.
        for (int block : { 1, 7, 64, 255, 1000 })
        {
            const auto split = renderFresh (p, l, r, block);
            EXPECT_EQ (split.left, whole.left) << "block " << block << " mode " << p.mode;
            EXPECT_EQ (split.right, whole.right) << "block " << block << " mode " << p.mode;
        }
    }
}

TEST (ReverbCore, AliasedBuffersEqualSeparateCopies)
{
    Noise noise (5u);
    const auto x = noise.block (3000, 0.5f), y = noise.block (3000, 0.5f);
    for (const auto& p : { EngineParams {}, busyParams() })
    {
        BlockMeters m;
        ReverbCore a, b;
        a.prepare (fs, p);
        b.prepare (fs, p);

        // Mono: one buffer is left input, right input and the only output.
        auto mono = x;
        // The left output overwrites the right input here, so the core has to read both inputs of
        // a sample before it writes that sample. The second core gets an untouched copy as its
        // right input to show the difference.
        a.process (mono.data(), nullptr, mono.data(), (int)mono.size(), p, m);
        auto left = x, copy = x;
        b.process (left.data(), nullptr, copy.data(), (int)left.size(), p, m);
        EXPECT_EQ (mono, left);

        // Stereo in place: the right output overwrites the right input.
        a.reset (p);
        b.reset (p);
        auto l1 = x, r1 = y;
        a.process (l1.data(), r1.data(), r1.data(), (int)l1.size(), p, m);
        auto l2 = x, r2 = y;
        std::vector<float> out2 (y.size());
        b.process (l2.data(), out2.data(), r2.data(), (int)l2.size(), p, m);
        EXPECT_EQ (l1, l2);
        EXPECT_EQ (r1, out2);
    }
}

TEST (ReverbCore, NonFiniteInputSamplesCountAsSilence)
{
    Noise noise (8u);
    const auto l = noise.block (4000, 0.5f), r = noise.block (4000, 0.5f);
    auto zeroed = l;
    // The reference has a plain zero where the broken signal has its bad sample. Equality over the
    // whole render shows that the bad value also leaves nothing behind in filters, delay lines or
    // detectors, where a single NaN could circulate for good.
    zeroed[1234] = 0.0f;
    const auto reference = renderFresh (EngineParams {}, zeroed, r, 512);

    for (float bad : { notANumber, infinity, -infinity })
    {
        auto broken = l;
        broken[1234] = bad;
        const auto out = renderFresh (EngineParams {}, broken, r, 512);
        EXPECT_EQ (out.left, reference.left) << bad;
        EXPECT_EQ (out.right, reference.right) << bad;
    }
}

TEST (ReverbCore, NonFiniteSettingsActAsTheirDefaults)
{
    Noise noise (12u);
    const auto l = noise.block (2048, 0.5f), r = noise.block (2048, 0.5f);
    const EngineParams defaults;
    const auto reference = renderFresh (defaults, l, r, 256);

    for (int slot = 0; slot < EngineParams::numFields; ++slot)
        for (float bad : { notANumber, infinity, -infinity })
        {
            EngineParams p;
            p[slot] = bad;
            ReverbCore core;
            // The core is prepared with good defaults and meets the bad field only in process, so
            // the replacement has to happen on each call's settings. Any other substitute value
            // would start a glide and break the equality.
            core.prepare (fs, defaults);
            const auto out = render (core, l, r, p, 256);
            ASSERT_EQ (out.left, reference.left) << "slot " << slot << " value " << bad;
            ASSERT_EQ (out.right, reference.right) << "slot " << slot << " value " << bad;
        }
}

TEST (ReverbCore, ResetRestoresTheFreshResponse)
{
    EngineParams p = busyParams();
    const auto fresh = impulseResponse (p, fs, 0.5, false);

    ReverbCore core;
    core.prepare (fs, p);
    Noise noise;
    // Loud noise fills the delay lines and moves the de-esser, filters and modulators away from
    // their starting state; if reset missed a part that affects the sound, the second impulse
    // response would differ.
    render (core, noise.block (9000, 0.8f), noise.block (9000, 0.8f), p, 256);
    core.reset (p);
    std::vector<float> x ((size_t)(0.5 * fs), 0.0f);
    x[0] = 1.0f;
    const auto again = render (core, x, x, p, 4096);
    EXPECT_EQ (again.left, fresh.left);
    EXPECT_EQ (again.right, fresh.right);
}

TEST (ReverbCore, SingleTankModeMatchesTheFullCoreForTheSelectedTank)
{
    Noise noise (77u);
    const auto l = noise.block (6000, 0.5f), r = noise.block (6000, 0.5f);
    for (float mode : { 0.0f, 1.0f, 2.0f, 3.0f })
    {
        EngineParams p;
        p.mode = mode;
        ReverbCore single;
        // The flag is set before prepare, the same order that impulseResponse uses.
        single.singleTank = true;
        single.prepare (fs, p);
        const auto a = render (single, l, r, p, 333);
        const auto b = renderFresh (p, l, r, 333);
        EXPECT_EQ (a.left, b.left) << mode;
        EXPECT_EQ (a.right, b.right) << mode;
    }
}

TEST (ReverbCore, ModeChangeCrossfadesIntoATailThatIsAlreadyThere)
{
    Noise noise (3u);
    const auto l = noise.block (48000, 0.5f), r = noise.block (48000, 0.5f);
    EngineParams plate, room;
    plate.mode = 0.0f;
    room.mode = 3.0f;

    ReverbCore switching;
    switching.prepare (fs, plate);
    const auto before =
        render (switching, { l.begin(), l.begin() + 24000 }, { r.begin(), r.begin() + 24000 }, plate, 256);
    const auto after = render (switching, { l.begin() + 24000, l.end() }, { r.begin() + 24000, r.end() }, room, 256);

    // Both references hear the same input from sample 0, so index 24000 in them lines up with
    // index 0 after the switch. The room can match exactly only if its tank was fed while the
    // plate was selected.
    const auto allPlate = renderFresh (plate, l, r, 256);
    const auto allRoom = renderFresh (room, l, r, 256);

    // The first sample after the switch has barely moved away from the plate...
    EXPECT_NEAR (after.left[0], allPlate.left[24000], 0.01);
    // ...and once the 8 ms glide has settled, the room sounds exactly as if
    // it had been selected all along.
    for (size_t i = 9600; i < after.left.size(); ++i)
    {
        ASSERT_EQ (after.left[i], allRoom.left[24000 + i]) << i;
        ASSERT_EQ (after.right[i], allRoom.right[24000 + i]) << i;
    }
    // The room's own tail takes over within a few time constants.
    double diff = 0.0, level = 0.0;
    // This window runs from 40 to 100 ms after the switch. The remaining difference must carry
    // less than a thousandth of the room's energy, which is 30 dB below it.
    for (size_t i = 1920; i < 4800; ++i)
    {
        diff += std::pow (after.left[i] - allRoom.left[24000 + i], 2.0);
        level += std::pow (allRoom.left[24000 + i], 2.0);
    }
    EXPECT_LT (diff / level, 1e-3);
}

TEST (ReverbCore, DeEsserKeepsWorkingUntilItsCutHasReleased)
{
    EngineParams on;
    on.deesson = 1.0f;
    on.deessthr = -50.0f;
    ReverbCore core;
    core.prepare (fs, on);

    std::vector<float> hiss (4800), outR (4800);
    // A 6700 Hz sine with a peak of 0.3, about -10 dB, lies far above the -50 dB threshold and so
    // forces a deep cut.
    for (size_t i = 0; i < hiss.size(); ++i)
        hiss[i] = (float)(0.3 * std::sin (2.0 * 3.14159265358979 * 6700.0 * (double)i / fs));
    BlockMeters m;
    auto block = hiss;
    core.process (block.data(), outR.data(), hiss.data(), 4800, on, m);
    EXPECT_LT (m.deessGainDb, -10.0f);
    EXPECT_GT (m.deessLevelDb, -30.0f);

    EngineParams off = on;
    off.deesson = 0.0f;
    block = hiss;
    // 480 samples are only 10 ms, too short for the cut to release. Dropping the stage at once
    // when it is switched off would make the gain jump.
    core.process (block.data(), outR.data(), hiss.data(), 480, off, m);
    EXPECT_LT (m.deessGainDb, -3.0f); // still releasing, not dropped

    // Two more seconds let the cut return to exactly 0 dB, after which the meters go back to their
    // idle values.
    for (int i = 0; i < 20; ++i)
    {
        block = hiss;
        core.process (block.data(), outR.data(), hiss.data(), 4800, off, m);
    }
    EXPECT_EQ (m.deessGainDb, 0.0f); // no longer fed
    EXPECT_EQ (m.deessLevelDb, -120.0f);
}

TEST (ReverbCore, ATankThatOverflowsIsSilencedAndComesBack)
{
    for (float mode : { 0.0f, 1.0f, 2.0f, 3.0f })
    {
        EngineParams p;
        p.mode = mode;
        p.mix = 100.0f;
        ReverbCore core;
        core.prepare (fs, p);

        // Noise turns seed 0 into 1, which would give mode 0 the same sequence as mode 1, so mode
        // 0 takes 17 instead.
        Noise noise (mode == 0.0f ? 17u : (unsigned)mode);
        // The samples are finite but close to the largest float, about 3.4e38, so the check for
        // non-finite input lets them through and sums inside the tank can overflow.
        auto hugeL = noise.block (2048, 3.0e38f), hugeR = noise.block (2048, 3.0e38f);
        const auto blown = render (core, hugeL, hugeR, p, 256);
        for (size_t i = 0; i < blown.left.size(); ++i)
            ASSERT_TRUE (std::isfinite (blown.left[i]) && std::isfinite (blown.right[i])) << "mode " << mode;

        const auto after = render (core, noise.block (48000, 0.5f), noise.block (48000, 0.5f), p, 256);
        double energy = 0.0;
        for (size_t i = 0; i < after.left.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (after.left[i]) && std::isfinite (after.right[i])) << "mode " << mode;
            energy += (double)after.left[i] * after.left[i];
        }
        // The lower bound shows that the tank sounds again and was not muted for good; the upper
        // one shows that no huge values are left circulating in it.
        EXPECT_GT (energy, 1.0) << "mode " << mode;
        EXPECT_LT (energy, 1.0e6) << "mode " << mode;
    }
}

TEST (ReverbCore, OutOfRangeSettingsKeepTheOutputFinite)
{
    Noise noise (23u);
    const auto l = noise.block (4096, 0.5f), r = noise.block (4096, 0.5f);
    ReverbCore core;
    core.prepare (fs, EngineParams {});
    for (int slot = 0; slot < EngineParams::numFields; ++slot)
        for (float extreme : { -1.0e30f, -1.0f, 0.0f, 1.0e30f })
        {
            EngineParams p;
            p[slot] = extreme;
            // Slot 8 is the mix itself and keeps its extreme value. For the other slots a mix of
            // 50 makes both the dry and the wet path audible.
            p.mix = slot == 8 ? extreme : 50.0f;
            // Resetting with the extreme record starts the core at those settings, without a glide
            // or tail from the previous case.
            core.reset (p);
            const auto out = render (core, l, r, p, 256);
            double peak = 0.0;
            for (size_t i = 0; i < out.left.size(); ++i)
            {
                ASSERT_TRUE (std::isfinite (out.left[i]) && std::isfinite (out.right[i]))
                    << "slot " << slot << " value " << extreme << " sample " << i;
                peak = std::max ({ peak, (double)std::abs (out.left[i]), (double)std::abs (out.right[i]) });
            }
            EXPECT_LT (peak, 10.0) << "slot " << slot << " value " << extreme;
        }
}
