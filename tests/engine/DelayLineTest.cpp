#include "engine/DelayLine.h"

#include <gtest/gtest.h>

using quorvane::space::engines::DelayLine;

TEST (DelayLine, SizesToThePowerOfTwoAboveTheDelayPlusHeadroom)
{
    const struct { int delay, size; } cases[] = { { 0, 8 }, { 1, 16 }, { 100, 128 }, { 120, 128 }, { 121, 256 }, { 4453, 8192 } };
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
    for (int i = 1; i <= 100; ++i)  // wraps the 64-sample ring
        d.push (static_cast<float> (i));
    EXPECT_EQ (d.read (1), 100.0f);   // newest
    EXPECT_EQ (d.read (10), 91.0f);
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
        d.push (3.0f * static_cast<float> (i));  // newest = 189
    for (int n : { 2, 5, 17, 30 })
        EXPECT_EQ (d.readCubic (n), d.read (n)) << n;

    // Catmull-Rom reproduces a ramp: value 189 - 3 (delay - 1).
    const struct { double delay; float expected; } cases[] = { { 2.25, 185.25f }, { 10.5, 160.5f }, { 20.75, 129.75f } };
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
