/*
 * Drives tanks with noise at 48 kHz and checks how they behave at both ends of the level range.
 * Two tests share a helper that renders a short burst and then silence: one looks for where the
 * tail reaches exact zero, the other renders it twice under different SSE denormal modes and
 * compares the results. The last test keeps noise running at long, dense settings and bounds the
 * peak. Noise seeds are fixed, so repeated renders get identical input.
 */
#include "TankHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#if defined(__SSE__)
#include <pmmintrin.h>
#include <xmmintrin.h>
#endif

using namespace tank_testing;

namespace
{
constexpr double fs = 48000.0;

/** 0.1 s of noise, then silence: the left and right outputs in one buffer. */
std::vector<float> burstThenSilence (int tank, const EngineParams& p, double seconds)
{
    auto t = builtTank (tank, fs, p);
    const int length = static_cast<int> (seconds * fs);
    std::vector<float> in (static_cast<std::size_t> (length), 0.0f);
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    // The burst is 4800 samples, so the requested length must be at least 0.1 s or this writes
    // past the buffer.
    for (int i = 0; i < static_cast<int> (0.1 * fs); ++i)
        in[static_cast<std::size_t> (i)] = noise (rng);
    std::vector<float> out (2 * in.size());
    for (int o = 0; o < length; o += 256)
    {
        const int n = std::min (256, length - o);
        // One mono buffer feeds both inputs; the right output starts length samples after the
        // left.
        t->process (in.data() + o, in.data() + o, out.data() + o, out.data() + length + o, n);
    }
    return out;
}

EngineParams shortDecay (int tank)
{
    EngineParams p;
    p.mode = static_cast<float> (tank);
    p.decay = 1.0f;
    return p;
}
} // namespace

TEST (TankSilence, TailEndsInExactZerosWithoutSubnormals)
{
    for (int t = 0; t < numTanks; ++t)
    {
        const auto out = burstThenSilence (t, shortDecay (t), 12.0);
        // Holds the latest non-zero instant of either channel; it stays -1 for a silent tank,
        // which then fails the lower bound.
        int lastNonZero = -1;
        for (std::size_t i = 0; i < out.size() / 2; ++i)
        {
            for (float x : { out[i], out[i + out.size() / 2] })
            {
                ASSERT_NE (std::fpclassify (x), FP_SUBNORMAL) << "tank " << t << " sample " << i;
                if (x != 0.0f)
                    lastNonZero = static_cast<int> (i);
            }
        }
        EXPECT_LT (lastNonZero, static_cast<int> (8.0 * fs)) << "tank " << t;
        EXPECT_GT (lastNonZero, static_cast<int> (0.5 * fs)) << "tank " << t;
    }
}

#if defined(__SSE__)
TEST (TankSilence, FlushToZeroModeDoesNotChangeTheOutput)
{
    const unsigned int saved = _mm_getcsr();
    for (int t = 0; t < numTanks; ++t)
    {
        _MM_SET_FLUSH_ZERO_MODE (_MM_FLUSH_ZERO_OFF);
        _MM_SET_DENORMALS_ZERO_MODE (_MM_DENORMALS_ZERO_OFF);
        const auto plain = burstThenSilence (t, shortDecay (t), 12.0);
        _MM_SET_FLUSH_ZERO_MODE (_MM_FLUSH_ZERO_ON);
        _MM_SET_DENORMALS_ZERO_MODE (_MM_DENORMALS_ZERO_ON);
        const auto flushed = burstThenSilence (t, shortDecay (t), 12.0);
        // Restore the register before the asserts, because a failing ASSERT returns at once and
        // would leave flush-to-zero on for later tests.
        _mm_setcsr (saved);
        ASSERT_EQ (plain.size(), flushed.size());
        for (std::size_t i = 0; i < plain.size(); ++i)
            ASSERT_EQ (plain[i], flushed[i]) << "tank " << t << " sample " << i;
    }
    _mm_setcsr (saved);
}
#endif

TEST (TankSilence, LongestSettingsStayBounded)
{
    for (int t = 0; t < numTanks; ++t)
    {
        EngineParams p;
        p.mode = static_cast<float> (t);
        p.decay = 10.0f;
        p.bass = 2.0f;
        p.density = 125.0f;
        p.mod = 200.0f;
        p.cuton = 0.0f;
        auto tank = builtTank (t, fs, p);
        std::mt19937 rng (11);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        std::vector<float> inL (256), inR (256), l (256), r (256);
        float peak = 0.0f;
        for (int block = 0; block < static_cast<int> (20.0 * fs / 256); ++block)
        {
            for (std::size_t i = 0; i < 256; ++i)
            {
                inL[i] = noise (rng);
                inR[i] = noise (rng);
            }
            tank->process (inL.data(), inR.data(), l.data(), r.data(), 256);
            for (std::size_t i = 0; i < 256; ++i)
            {
                // Check for finite values first: std::max would pass over a NaN and leave the peak
                // looking normal.
                ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i])) << "tank " << t;
                peak = std::max ({ peak, std::fabs (l[i]), std::fabs (r[i]) });
            }
        }
        EXPECT_LT (peak, 20.0f) << "tank " << t;
    }
}
