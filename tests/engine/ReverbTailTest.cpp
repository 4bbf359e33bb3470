/*
 * Runs a reverb core through two stress cases in modes 0 to 3 and checks both ends of the tail: it
 * must die out completely, and it must not grow. The first test renders one burst twice, with the
 * processor's flush bits cleared and then set, and demands equal samples. The second feeds a
 * minute of noise and compares the wet energy of a late window with an early one.
 */
#include "engine/ReverbCore.h"

#include "ReverbMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include <xmmintrin.h>

using namespace reverb_measure;

namespace
{
constexpr double fs = 48000.0;

/** Sets flush-to-zero and denormals-are-zero for its lifetime, or clears them. */
class FloatModeScope
{
public:
    explicit FloatModeScope (bool flushToZero) : saved (_mm_getcsr())
    {
        // Bit 15 of MXCSR is flush-to-zero and bit 6 is denormals-are-zero, together 0x8040.
        constexpr unsigned int ftzDaz = 0x8040u;
        _mm_setcsr (flushToZero ? (saved | ftzDaz) : (saved & ~ftzDaz));
    }
    ~FloatModeScope() { _mm_setcsr (saved); }

private:
    unsigned int saved;
};

// A new core and a fixed noise seed on each call leave the float mode as the only difference
// between two runs with the same settings.
Stereo burstThenSilence (const EngineParams& p, double seconds, bool flushToZero)
{
    const FloatModeScope mode (flushToZero);
    ReverbCore core;
    core.singleTank = true;
    core.prepare (fs, p);
    Noise noise (41u);
    std::vector<float> l ((size_t)(seconds * fs), 0.0f), r (l.size(), 0.0f);
    // The burst lasts 4800 samples, 0.1 s, so `seconds` must be at least that.
    for (size_t i = 0; i < 4800; ++i)
    {
        l[i] = noise.next() * 0.7f;
        r[i] = noise.next() * 0.7f;
    }
    return render (core, l, r, p, 512);
}
} // namespace

TEST (ReverbTail, DecaysToExactZeroWithoutSubnormalsWhateverTheFloatMode)
{
    for (float mode : { 0.0f, 1.0f, 2.0f, 3.0f })
        for (bool busy : { false, true })
        {
            EngineParams p;
            p.mode = mode;
            p.decay = 1.0f;
            if (busy)
            {
                p.deesson = 1.0f;
                p.monoon = 1.0f;
                p.width = 50.0f;
                p.lpfon = 1.0f;
                p.lpfslope = 2.0f;
                p.mod = 200.0f;
            }
            const double seconds = 14.0;
            const auto plain = burstThenSilence (p, seconds, false);
            const auto flushed = burstThenSilence (p, seconds, true);
            EXPECT_EQ (plain.left, flushed.left) << "mode " << mode << " busy " << busy;
            EXPECT_EQ (plain.right, flushed.right) << "mode " << mode << " busy " << busy;

            for (const auto* y : { &plain.left, &plain.right })
            {
                for (float s : *y)
                    ASSERT_NE (std::fpclassify (s), FP_SUBNORMAL) << "mode " << mode;
                // The last two seconds start at sample 12 * 48000 = 576000 of 672000.
                for (size_t i = (size_t)((seconds - 2.0) * fs); i < y->size(); ++i)
                    ASSERT_EQ ((*y)[i], 0.0f) << "mode " << mode << " busy " << busy << " sample " << i;
            }
        }
}

TEST (ReverbTail, SixtySecondsOfNoiseAtExtremeSettingsStayBounded)
{
    for (float mode : { 0.0f, 1.0f, 2.0f, 3.0f })
    {
        EngineParams p;
        p.mode = mode;
        p.decay = 10.0f;
        p.bass = 2.0f;
        p.density = 125.0f;
        p.mod = 200.0f;
        p.mix = 100.0f;
        p.cuton = 0.0f;

        ReverbCore core;
        core.singleTank = true;
        core.prepare (fs, p);
        // Seeds are 1, 1000, 2000 and 3000; mode 0 gets its own so that the seed is not zero.
        Noise noise (mode == 0.0f ? 1u : (unsigned)(mode * 1000.0f));
        double peak = 0.0, early = 0.0, late = 0.0;
        const int block = 4800, blocks = 600; // 60 s
        for (int b = 0; b < blocks; ++b)
        {
            auto l = noise.block (block, 0.25f), r = noise.block (block, 0.25f);
            std::vector<float> outR ((size_t)block);
            BlockMeters m;
            core.process (l.data(), outR.data(), r.data(), block, p, m);
            for (int i = 0; i < block; ++i)
            {
                ASSERT_TRUE (std::isfinite (l[(size_t)i]) && std::isfinite (outR[(size_t)i])) << "mode " << mode;
                peak = std::max ({ peak, (double)std::abs (l[(size_t)i]), (double)std::abs (outR[(size_t)i]) });
            }
            // Blocks last 0.1 s, so this window is 20 to 30 s and the next 50 to 60 s; equal
            // lengths let the sums be divided directly.
            if (b >= 200 && b < 300)
                early += m.wetSumSquares;
            if (b >= 500)
                late += m.wetSumSquares;
        }
        EXPECT_LT (peak, 8.0) << "mode " << mode;
        EXPECT_LT (late / early, 1.5) << "mode " << mode; // no slow build-up
    }
}
