#include "analysis/FftEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <thread>
#include <vector>

using reverb::FftEngine;

namespace
{
// The ordered layout: DC, Nyquist, then (re, im) of bins 1 .. N/2-1.
std::vector<double> naiveOrderedDft (const std::vector<float>& x)
{
    const int n = (int)x.size();
    // DC and Nyquist of a real signal have no imaginary part, so the n/2 + 1 bins fit into n
    // values: for n = 32, bins 1 to 15 fill elements 2 to 31.
    std::vector<double> out (n);
    for (int k = 0; k <= n / 2; ++k)
    {
        std::complex<double> sum;
        for (int i = 0; i < n; ++i)
            sum += (double)x[i] * std::polar (1.0, -2.0 * M_PI * (double)k * i / n);
        if (k == 0)
            out[0] = sum.real();
        else if (k == n / 2)
            out[1] = sum.real();
        else
        {
            out[2 * k] = sum.real();
            out[2 * k + 1] = sum.imag();
        }
    }
    return out;
}

std::vector<float> noise (int n, unsigned seed)
{
    // A fixed seed gives the same input on every run.
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    std::vector<float> x (n);
    for (auto& v : x)
        v = u (rng);
    return x;
}
} // namespace

TEST (FftEngine, AcceptsOnlyPowersOfTwoFrom32)
{
    struct Case
    {
        int n;
        bool ok;
    };
    // 48 is a multiple of 16 but no power of two; 1 << 27 is a power of two but too large.
    const Case cases[] = { { 0, false },       { -32, false }, { 16, false },  { 31, false },  { 48, false },
                           { 1 << 27, false }, { 32, true },   { 1024, true }, { 16384, true } };
    for (const auto& c : cases)
    {
        FftEngine fft;
        EXPECT_EQ (fft.prepare (c.n), c.ok) << c.n;
        EXPECT_EQ (fft.size(), c.ok ? c.n : 0) << c.n;
    }
}

TEST (FftEngine, FailedPrepareEmptiesAPreparedEngine)
{
    FftEngine fft;
    ASSERT_TRUE (fft.prepare (64));
    EXPECT_FALSE (fft.prepare (100));
    EXPECT_EQ (fft.size(), 0);

    // The output is filled with 7 beforehand: without a plan, forward must return and write
    // nothing.
    std::vector<float> in (64, 1.0f), out (64, 7.0f);
    fft.forward (in.data(), out.data());
    for (float v : out)
        EXPECT_EQ (v, 7.0f);
}

TEST (FftEngine, ForwardEqualsNaiveDftInOrderedLayout)
{
    for (int n : { 32, 256, 2048 })
    {
        FftEngine fft;
        ASSERT_TRUE (fft.prepare (n));
        const auto x = noise (n, (unsigned)n);
        std::vector<float> out (n);
        fft.forward (x.data(), out.data());
        const auto expected = naiveOrderedDft (x);
        // Single precision: errors grow with sqrt(n) * log(n) times the unit.
        const double tolerance = 1e-5 * std::sqrt ((double)n) * std::log2 ((double)n);
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR (out[i], expected[i], tolerance) << "n " << n << " element " << i;
    }
}

TEST (FftEngine, ForwardLeavesItsInputAlone)
{
    FftEngine fft;
    ASSERT_TRUE (fft.prepare (128));
    const auto x = noise (128, 3);
    auto copy = x;
    std::vector<float> out (128);
    fft.forward (copy.data(), out.data());
    EXPECT_EQ (copy, x);
}

TEST (FftEngine, PlanningOnManyThreadsAtOnceIsSafe)
{
    std::vector<std::thread> threads;
    // Each thread writes its own element alone, and the counts are read after the joins, so no
    // lock is needed.
    std::vector<int> failures (8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back ([t, &failures] {
            for (int round = 0; round < 40; ++round)
            {
                // Sizes run from 32 to 4096, shifted by the thread number: threads in step plan
                // different sizes at the same moment, and each thread meets every size five times.
                const int n = 32 << ((t + round) % 8);
                FftEngine fft;
                if (! fft.prepare (n))
                {
                    ++failures[t];
                    continue;
                }
                // An impulse transforms to all ones: a broken plan shows here.
                std::vector<float> in (n, 0.0f), out (n);
                in[0] = 1.0f;
                fft.forward (in.data(), out.data());
                if (out[0] != 1.0f || out[1] != 1.0f || out[2] != 1.0f || out[3] != 0.0f)
                    ++failures[t];
            }
        });
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ (failures[t], 0) << "thread " << t;
}

TEST (FftEngine, TransformInPlaceGivesEveryBinAsAPair)
{
    FftEngine empty;
    EXPECT_EQ (empty.inputBuffer(), nullptr);
    EXPECT_EQ (empty.transform(), nullptr);

    for (int n : { 32, 2048 })
    {
        FftEngine fft;
        ASSERT_TRUE (fft.prepare (n));
        const auto x = noise (n, (unsigned)n + 1);
        std::vector<float> ordered (n);
        fft.forward (x.data(), ordered.data());
        std::copy (x.begin(), x.end(), fft.inputBuffer());
        const float* bins = fft.transform();
        ASSERT_NE (bins, nullptr);
        // The same transform: DC and Nyquist real, every other bin in place.
        EXPECT_EQ (bins[0], ordered[0]) << n;
        EXPECT_EQ (bins[1], 0.0f) << n;
        EXPECT_EQ (bins[n], ordered[1]) << n;
        EXPECT_EQ (bins[n + 1], 0.0f) << n;
        for (int i = 2; i < n; ++i)
            ASSERT_EQ (bins[i], ordered[i]) << "n " << n << " element " << i;
    }
}
