/*
 * Checks a ring-buffer delay line: how its size follows from the longest delay, and how integer,
 * cubic and batched cubic reads count back from the write index. A delay of 1 is the newest
 * sample. The single reads are checked against known signals first, and then serve as the
 * reference for the batched ones.
 */
#include "engine/DelayLine.h"

#include <gtest/gtest.h>

#include <cstdint>

using quorvane::space::engines::DelayLine;

TEST (DelayLine, SizesToThePowerOfTwoAboveTheDelayPlusHeadroom)
{
    // The size is the smallest power of two that holds the delay plus 8: 120 + 8 fits 128 exactly,
    // while 121 + 8 = 129 needs 256. The mask of size - 1 depends on this.
    const struct
    {
        int delay, size;
    } cases[] = { { 0, 8 }, { 1, 16 }, { 100, 128 }, { 120, 128 }, { 121, 256 }, { 4453, 8192 } };
    for (auto c : cases)
    {
        DelayLine d;
        d.resize (c.delay);
        EXPECT_EQ (d.size(), c.size) << c.delay;
        EXPECT_EQ (d.mask, c.size - 1);
    }
}

TEST (DelayLine, IntegerReadsCountBackFromTheWriteIndex)
{
    DelayLine d;
    d.resize (40);
    for (int i = 1; i <= 100; ++i) // wraps the 64-sample ring
        d.push (static_cast<float> (i));
    EXPECT_EQ (d.read (1), 100.0f); // newest
    EXPECT_EQ (d.read (10), 91.0f);
    // After pushing 1 to 100, delay d holds 101 - d, so 40 gives 61.
    EXPECT_EQ (d.read (40), 61.0f);
    d.clear();
    EXPECT_EQ (d.write, 0);
    EXPECT_EQ (d.read (1), 0.0f);
}

TEST (DelayLine, CubicReadIsExactOnIntegersAndOnStraightLines)
{
    DelayLine d;
    d.resize (60);
    for (int i = 0; i < 64; ++i)
        d.push (3.0f * static_cast<float> (i)); // newest = 189
    // Starts at 2 because the four-point cubic also uses the next newer sample, which is then the
    // newest.
    for (int n : { 2, 5, 17, 30 })
        EXPECT_EQ (d.readCubic (n), d.read (n)) << n;

    // Catmull-Rom reproduces a ramp: value 189 - 3 (delay - 1).
    const struct
    {
        double delay;
        float expected;
    } cases[] = { { 2.25, 185.25f }, { 10.5, 160.5f }, { 20.75, 129.75f } };
    for (auto c : cases)
        EXPECT_NEAR (d.readCubic (c.delay), c.expected, 1e-4) << c.delay;
}

TEST (DelayLine, CubicReadOfAnImpulseIsTheCatmullRomKernel)
{
    DelayLine d;
    d.resize (16);
    d.push (1.0f);
    for (int i = 0; i < 4; ++i)
        d.push (0.0f);
    // The impulse sits 5 samples back; reading at 4.5 and 5.5 gives the
    // kernel at +-0.5 (0.5625), at 3.5 and 6.5 the kernel at 1.5 (-0.0625).
    EXPECT_NEAR (d.readCubic (4.5), 0.5625f, 1e-7);
    EXPECT_NEAR (d.readCubic (5.5), 0.5625f, 1e-7);
    EXPECT_NEAR (d.readCubic (3.5), -0.0625f, 1e-7);
    EXPECT_NEAR (d.readCubic (6.5), -0.0625f, 1e-7);
}

TEST (DelayLine, BatchedCubicReadsEqualSingleReadsAcrossTheWrap)
{
    quorvane::space::engines::DelayLine a, b;
    a.resize (40);  // 64 samples
    b.resize (100); // 128 samples
    std::uint32_t s = 1;
    for (int i = 0; i < 150; ++i)
    {
        // A xorshift generator gives repeatable noise; its state must not start at zero, or it
        // would stay there.
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        a.push (static_cast<float> (s * (1.0 / 4294967296.0) - 0.5));
        b.push (static_cast<float> (i % 7) - 3.0f);
        // Delays near the write index, across the ring's wrap and far back.
        const double delays[] = { 2.0, 2.25, 3.999, 17.5, 40.0 + i * 0.1, 61.0, 1.0 + (i % 9) * 6.5 };
        constexpr int n = static_cast<int> (sizeof delays / sizeof delays[0]);
        quorvane::space::engines::CubicReads<2 * n> reads;
        for (int k = 0; k < n; ++k)
        {
            // Lines of different sizes alternate in one batch, so the wrap must follow the line of
            // each read, not one common mask.
            reads.gather (2 * k, a, delays[k]);
            reads.gather (2 * k + 1, b, delays[k]);
        }
        float out[2 * n];
        reads.interpolate (out);
        for (int k = 0; k < n; ++k)
        {
            // Exact equality: batching may not change even the rounding.
            ASSERT_EQ (out[2 * k], a.readCubic (delays[k])) << i << ", delay " << delays[k];
            ASSERT_EQ (out[2 * k + 1], b.readCubic (delays[k])) << i << ", delay " << delays[k];
        }
    }
}
