// The lane-parallel path of the tanks must give the scalar reference's
// output bit for bit, for every setting, rate and block size.

#include "engine/ReverbCore.h"
#include "engine/TankQuad.h"

#include "SettingsSweep.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace quorvane::space::engines;
using namespace settings_sweep;

namespace
{
struct Case
{
    double rate;
    int block;
};

std::string caseName (const testing::TestParamInfo<Case>& info)
{
    // Builds names such as 44100Hz_block256. They must differ between cases and avoid characters
    // such as the decimal point, hence the cast to int.
    return std::to_string ((int)info.param.rate) + "Hz_block" + std::to_string (info.param.block);
}

/** Index of the first sample whose bits differ, -1 when none does. */
int firstDifference (const float* a, const float* b, int n)
{
    // Comparing bytes is stricter than ==: it tells +0 from -0 and accepts NaNs with identical
    // bits.
    for (int i = 0; i < n; ++i)
        if (std::memcmp (a + i, b + i, sizeof (float)) != 0)
            return i;
    return -1;
}

class VectorPath : public testing::TestWithParam<Case>
{};
} // namespace

TEST_P (VectorPath, SixtySecondsOfEverySettingGiveTheReferenceBits)
{
    if (! TankQuad::available())
        GTEST_SKIP() << "this processor has no AVX2";

    constexpr double seconds = 60.0;
    const auto [rate, block] = GetParam();
    const auto inL = signal (rate, seconds, 1), inR = signal (rate, seconds, 2);
    const int n = (int)inL.size();

    ReverbCore vector, reference;
    // The flag is set before prepare. The two asserts after it make sure the cores really run
    // different paths, as the test would otherwise compare one path with itself.
    reference.referencePath = true;
    vector.prepare (rate, settingsAt (0, false));
    reference.prepare (rate, settingsAt (0, false));
    ASSERT_TRUE (vector.usesVectorPath());
    ASSERT_FALSE (reference.usesVectorPath());

    // Each core gets its own copy of the input and overwrites it with its output.
    std::vector<float> vl (inL), vr (inR), rl (inL), rr (inR);
    std::vector<float> vMid ((size_t)block), vSide ((size_t)block), rMid ((size_t)block), rSide ((size_t)block);
    BlockMeters vm, rm;
    bool slept = false;
    for (int o = 0; o < n; o += block)
    {
        const int c = std::min (block, n - o);
        const double t = o / rate;
        // Settings are chosen from the block's start time and shared by both cores, so a change
        // reaches both at the same sample.
        const auto p = settingsAt ((int)(t / stepSeconds), inQuietWindow (t, seconds));
        vector.process (vl.data() + o, vr.data() + o, vr.data() + o, c, p, vm, vMid.data(), vSide.data());
        reference.process (rl.data() + o, rr.data() + o, rr.data() + o, c, p, rm, rMid.data(), rSide.data());
        // Remember any sleep seen along the way, since the core may be awake again by the end.
        slept = slept || vector.isAsleep();

        // Left and right need the offset into the full signal, while mid and side are reused for
        // every block and must be compared before the next one.
        for (const auto& [a, b, what] :
             { std::tuple { vl.data() + o, rl.data() + o, "left" },
               std::tuple { vr.data() + o, rr.data() + o, "right" }, std::tuple { vMid.data(), rMid.data(), "mid" },
               std::tuple { vSide.data(), rSide.data(), "side" } })
        {
            const int i = firstDifference (a, b, c);
            // The message is evaluated only on failure, so a[i] is never read with an index of -1.
            ASSERT_EQ (i, -1) << what << " differs at sample " << o + i << " (" << (o + i) / rate << " s): " << a[i]
                              << " vs " << b[i];
        }
        ASSERT_TRUE (sameBits (vm, rm)) << "meters differ at " << t << " s";
    }
    EXPECT_TRUE (slept) << "the long silence should put every tank to sleep";
}

// Three rates times four block sizes. Sizes 1 and 7 make blocks start at positions that do not
// line up with groups of 32 or 64 samples.
INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, VectorPath,
                          testing::Values (Case { 44100.0, 1 }, Case { 44100.0, 7 }, Case { 44100.0, 256 },
                                           Case { 44100.0, 4096 }, Case { 48000.0, 1 }, Case { 48000.0, 7 },
                                           Case { 48000.0, 256 }, Case { 48000.0, 4096 }, Case { 96000.0, 1 },
                                           Case { 96000.0, 7 }, Case { 96000.0, 256 }, Case { 96000.0, 4096 }),
                          caseName);

TEST (VectorPath, PreDelayAndLowPassCornerMovedOnEveryBlockGiveTheReferenceBits)
{
    // Crossfades that chain, wait and turn round, on every block.
    if (! TankQuad::available())
        GTEST_SKIP() << "this processor has no AVX2";
    for (const auto [rate, block] :
         { Case { 48000.0, 7 }, Case { 48000.0, 64 }, Case { 44100.0, 256 }, Case { 96000.0, 1000 } })
    {
        SCOPED_TRACE (std::to_string ((int)rate) + " Hz, blocks of " + std::to_string (block));
        constexpr double seconds = 4.0;
        const auto inL = signal (rate, seconds, 3), inR = signal (rate, seconds, 4);
        const int n = (int)inL.size();
        const auto settings = [rate] (int o) {
            Draw d ((std::uint32_t)o + 1);
            const double t = o / rate;
            EngineParams p;
            p.mode = (float)((int)(t / 1.1) % 4);
            p.mix = 100.0f;
            // Sweeps up and down, jumps, and steps back and forth.
            const double phase = std::fmod (t, 1.0);
            p.predelay = d.chance (0.05) ? d.between (0.0, 100.0)
                         : t < 2.0       ? (float)(100.0 * phase)
                                         : (((int)(t * 200.0)) % 2 == 0 ? 10.0f : 12.0f);
            p.lpfon = std::fmod (t, 1.5) < 1.2 ? 1.0f : 0.0f;
            p.lpfslope = (float)((int)(t / 0.7) % 3);
            p.lpf = d.chance (0.05) ? d.between (300.0, 20000.0) : (float)(500.0 + 19500.0 * (1.0 - phase));
            return p;
        };
        ReverbCore vector, reference;
        reference.referencePath = true;
        vector.prepare (rate, settings (0));
        reference.prepare (rate, settings (0));
        std::vector<float> vl (inL), vr (inR), rl (inL), rr (inR);
        BlockMeters vm, rm;
        for (int o = 0; o < n; o += block)
        {
            const int c = std::min (block, n - o);
            const auto p = settings (o);
            vector.process (vl.data() + o, vr.data() + o, vr.data() + o, c, p, vm);
            reference.process (rl.data() + o, rr.data() + o, rr.data() + o, c, p, rm);
            const int l = firstDifference (vl.data() + o, rl.data() + o, c);
            const int r = firstDifference (vr.data() + o, rr.data() + o, c);
            ASSERT_EQ (l, -1) << "left differs at " << (o + l) / rate << " s";
            ASSERT_EQ (r, -1) << "right differs at " << (o + r) / rate << " s";
        }
    }
}
