#include "analysis/SpectrumAnalyser.h"
#include "TestNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using reverb::FftSlot;
using reverb::SpectrumAnalyser;

namespace
{
constexpr double rate = 48000.0;
constexpr int full = SpectrumAnalyser::capacity;

// 375 Hz, used by many tests, makes exactly 128 cycles in 16384 samples at 48 kHz, 32 in 4096 and
// 8 in 1024. It sits on a bin centre in each shipped slot, so its level can be predicted closely.
std::vector<float> sine (double hz, double amplitude = 1.0, int n = full)
{
    std::vector<float> x (n);
    for (int i = 0; i < n; ++i)
        x[i] = (float)(amplitude * std::sin (2.0 * M_PI * hz * i / rate));
    return x;
}

double toDb (double power) { return 10.0 * std::log10 (power); }

std::vector<int> ordersOf (const SpectrumAnalyser& a)
{
    std::vector<int> orders;
    for (int k = 0; k < a.engineCount; ++k)
        orders.push_back (a.slots[k].order);
    return orders;
}
} // namespace

TEST (SpectrumAnalyser, ShippedConfigurationLaysOutThreeSlots)
{
    auto a = reverb::makeSpectrumAnalyser();
    ASSERT_EQ (a->engineCount, 3);
    const int bins[] = { 8193, 2049, 513 }, binOffsets[] = { 0, 8193, 10242 };
    const int windowOffsets[] = { 0, 16384, 20480 }, prefixOffsets[] = { 0, 8194, 10244 };
    for (int k = 0; k < 3; ++k)
    {
        const FftSlot& s = a->slots[k];
        EXPECT_EQ (s.order, 14 - 2 * k);
        EXPECT_EQ (s.size, 1 << s.order);
        EXPECT_EQ (s.bins, bins[k]);
        EXPECT_EQ (s.binOffset, binOffsets[k]);
        EXPECT_EQ (s.windowOffset, windowOffsets[k]);
        EXPECT_EQ (s.prefixOffset, prefixOffsets[k]);
        EXPECT_FALSE (s.hasData);
        EXPECT_EQ (a->fft[k].size(), s.size);
        // Symmetric Hann: zero at both ends, one in the middle of odd spans.
        EXPECT_EQ (a->windows[s.windowOffset], 0.0f);
        EXPECT_NEAR (a->windows[s.windowOffset + s.size - 1], 0.0f, 1e-7f);
    }
    EXPECT_EQ (a->averageDb (0), -200.0f);
    EXPECT_EQ (a->peakDb (10242 + 512), -200.0f);
}

TEST (SpectrumAnalyser, ConfigureCollectsClampsAndLimitsOrders)
{
    struct Case
    {
        std::vector<int> requested;
        std::vector<int> slots;
    };
    // Orders are clamped to 8 to 14, so 3 and 20 become 8 and 14; duplicates are dropped. Sorting
    // from large to small comes before the limit of four slots: of 8 to 12 the 8 is lost, although
    // it was asked for first.
    const Case cases[] = {
        { { 14, 12, 10 }, { 14, 12, 10 } },
        { { 3, 20 }, { 14, 8 } },
        { {}, { 14 } },
        { { 12, 12, 10, 12 }, { 12, 10 } },
        { { 8, 9, 10, 11, 12 }, { 12, 11, 10, 9 } },
        { { 14, 13, 12, 11, 10 }, { 14, 13, 12, 11 } },
    };
    for (const auto& c : cases)
    {
        auto a = std::make_unique<SpectrumAnalyser>();
        const int count = a->configure (c.requested.data(), (int)c.requested.size());
        EXPECT_EQ (count, (int)c.slots.size());
        EXPECT_EQ (ordersOf (*a), c.slots);
    }
    auto a = std::make_unique<SpectrumAnalyser>();
    const int one = 12;
    // With a count of 0 the array has no effect: its 12 is ignored and the default of 14 applies.
    EXPECT_EQ (a->configure (&one, 0), 1);
    EXPECT_EQ (ordersOf (*a), std::vector<int> { 14 });
    // The largest set fits the fixed capacities.
    const int largest[] = { 14, 13, 12, 11 };
    ASSERT_EQ (a->configure (largest, 4), 4);
    const FftSlot& last = a->slots[3];
    // The bins add up to 8193 + 4097 + 2049 + 1025 = 15364, the windows to 30720 and the prefix
    // entries to 15368. Raising the highest order or the number of slots means checking all three
    // capacities again.
    EXPECT_LE (last.binOffset + last.bins, SpectrumAnalyser::binCapacity);
    EXPECT_LE (last.windowOffset + last.size, SpectrumAnalyser::windowCapacity);
    EXPECT_LE (last.prefixOffset + last.bins + 1, SpectrumAnalyser::prefixCapacity);
}

TEST (SpectrumAnalyser, FullScaleSineReadsZeroDecibels)
{
    auto a = reverb::makeSpectrumAnalyser();
    const auto x = sine (375.0);
    ASSERT_TRUE (a->pull (x.data(), full, 14, full));
    // The scaling gives a sine of amplitude 1 the power 1, not its mean square of 0.5.
    EXPECT_NEAR (toDb (a->bandPower (a->averagePrefix, 375.0, rate)), 0.0, 0.01);
    EXPECT_NEAR (toDb (a->bandPower (a->peakPrefix, 375.0, rate)), 0.0, 0.01);
    // Every slot on its own reads the same level once the band spans its
    // main lobe.
    a->bandOctaves = 1.0;
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR (toDb (a->slotBandPower (a->slots[k], a->averagePrefix, 375.0, rate)), 0.0, 0.02) << k;
    // Half amplitude is 6 dB down; a band far away holds next to nothing.
    auto b = reverb::makeSpectrumAnalyser();
    const auto half = sine (375.0, 0.5);
    b->pull (half.data(), full, 14, full);
    EXPECT_NEAR (toDb (b->bandPower (b->averagePrefix, 375.0, rate)), -6.0206, 0.01);
    EXPECT_LT (toDb (b->bandPower (b->averagePrefix, 3000.0, rate)), -100.0);
}

TEST (SpectrumAnalyser, FirstAccumulationSetsPeakToAverage)
{
    auto a = reverb::makeSpectrumAnalyser();
    auto x = sine (1000.0, 0.3);
    for (int i = 0; i < full; ++i)
        x[i] += 0.01f * (float)std::sin (i * 0.7 + std::sin (i * 0.013));
    a->pull (x.data(), full, 14, full);
    for (int k = 0; k < a->engineCount; ++k)
    {
        const FftSlot& s = a->slots[k];
        EXPECT_TRUE (s.hasData);
        for (int j = 0; j < s.bins; ++j)
            ASSERT_EQ (a->peakDb (s.binOffset + j), a->averageDb (s.binOffset + j)) << k << " " << j;
    }
}

TEST (SpectrumAnalyser, ConstantSineStaysLevelThenDecaysWhenIdle)
{
    auto a = reverb::makeSpectrumAnalyser();
    const auto x = sine (375.0);
    const int bin = 128; // 375 Hz in the 16384-point slot at 48 kHz
    a->pull (x.data(), full, 14, full);
    const float level = a->averageDb (bin);
    for (int i = 0; i < 10; ++i)
    {
        a->pull (x.data(), full, 14, 1600);
        ASSERT_NEAR (a->averageDb (bin), level, 0.01f);
        ASSERT_NEAR (a->peakDb (bin), level, 0.01f);
    }

    const float peak = a->peakDb (bin);
    const float avg = a->average[bin];
    for (int step = 1; step <= 20; ++step)
    {
        a->idle();
        EXPECT_EQ (a->idleCount, std::min (step, 16));
        EXPECT_NEAR (a->peakDb (bin), peak - 0.8f * step, 1e-3f) << step;
        const int halvings = std::max (0, step - 15);
        EXPECT_FLOAT_EQ (a->average[bin], avg * std::pow (0.5f, (float)halvings)) << step;
    }
    // Peaks never fall below silence.
    for (int i = 0; i < 300; ++i)
        a->idle();
    EXPECT_EQ (a->peakDb (bin), -200.0f);

    // The next snapshot restarts the idle count.
    a->pull (x.data(), full, 14, 1600);
    EXPECT_EQ (a->idleCount, 0);
}

TEST (SpectrumAnalyser, FramesPerSlotFollowTheNewSampleCount)
{
    struct Case
    {
        // Frames overlap by half, and a slot runs as many as it takes to cover the new samples, at
        // least one. For 1600 new samples and size 1024, two frames reach 1536, so a third is
        // needed. The snapshot sets the upper limit: (16384 - 1024) / 512 + 1 = 31.
        int fresh;
        int frames[3];
    };
    const Case cases[] = {
        { 16384, { 1, 7, 31 } }, { 1600, { 1, 1, 3 } },    { 1024, { 1, 1, 1 } },
        { 0, { 1, 1, 1 } },      { 100000, { 1, 7, 31 } },
    };
    const auto x = sine (500.0);
    for (const auto& c : cases)
    {
        auto a = reverb::makeSpectrumAnalyser();
        ASSERT_TRUE (a->pull (x.data(), full, 14, c.fresh));
        // The count is stored as given, even at 100000; the limit applies to the frames.
        EXPECT_EQ (a->newSamples, c.fresh);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ (a->slots[k].frames, c.frames[k]) << "new " << c.fresh << " slot " << k;
    }
}

TEST (SpectrumAnalyser, NonFiniteAndHugeSamplesGiveFiniteSpectra)
{
    auto x = sine (2000.0, 0.5);
    for (int i = 0; i < full; i += 97)
        x[i] = std::numeric_limits<float>::quiet_NaN();
    for (int i = 50; i < full; i += 331)
        x[i] = std::numeric_limits<float>::infinity();
    auto huge = std::vector<float> (full, 3e38f);
    for (int i = 0; i < full; i += 2)
        huge[i] = -3e38f;

    for (const auto* input : { &x, &huge })
    {
        auto a = reverb::makeSpectrumAnalyser();
        a->pull (input->data(), full, 14, full);
        a->pull (input->data(), full, 14, full);
        for (int j = 0; j < SpectrumAnalyser::binCapacity; ++j)
        {
            ASSERT_TRUE (std::isfinite (a->average[j]) && a->average[j] >= 0.0f && a->average[j] <= 1e12f) << j;
            ASSERT_TRUE (std::isfinite (a->averageDb (j))) << j;
            ASSERT_TRUE (std::isfinite (a->peakDb (j))) << j;
        }
        const double p = a->bandPower (a->averagePrefix, 2000.0, rate);
        EXPECT_TRUE (std::isfinite (p));
    }
    // The NaN-riddled sine still reads close to its level.
    auto a = reverb::makeSpectrumAnalyser();
    a->pull (x.data(), full, 14, full);
    EXPECT_NEAR (toDb (a->bandPower (a->averagePrefix, 2000.0, rate)), -6.02, 0.2);
}

TEST (SpectrumAnalyser, SnapshotOfAnotherOrderIsDropped)
{
    auto a = reverb::makeSpectrumAnalyser();
    const auto x = sine (375.0);
    a->pull (x.data(), full, 14, 1600);
    EXPECT_FALSE (a->pull (x.data(), 4096, 12, 4096));
    // The earlier count is still there, so the snapshot was turned down before it changed any
    // state.
    EXPECT_EQ (a->newSamples, 1600);

    auto fresh = reverb::makeSpectrumAnalyser();
    EXPECT_FALSE (fresh->pull (x.data(), 4096, 12, 4096));
    for (int k = 0; k < 3; ++k)
        EXPECT_FALSE (fresh->slots[k].hasData);

    // Without slots the expected order is 14.
    auto bare = std::make_unique<SpectrumAnalyser>();
    EXPECT_EQ (bare->snapshotOrder(), 14);
    const int twelve = 12;
    auto small = std::make_unique<SpectrumAnalyser>();
    small->configure (&twelve, 1);
    EXPECT_EQ (small->snapshotOrder(), 12);
    EXPECT_TRUE (small->pull (x.data(), 4096, 12, 4096));
    // Without slots a snapshot of the expected order is still accepted, though there is no
    // transform to run on it.
    EXPECT_TRUE (bare->pull (x.data(), full, 14, full));
    EXPECT_FALSE (bare->pull (x.data(), full, 13, full));
}

TEST (SpectrumAnalyser, AnalysesNoMoreThanWasCopied)
{
    const auto x = sine (375.0);
    auto a = reverb::makeSpectrumAnalyser();
    // A length beyond the buffer copies only what fits.
    std::vector<float> longer (full + 5000, 0.25f);
    // takeSnapshot returns the number of samples copied, which is 0 for a negative length or a
    // null pointer.
    EXPECT_EQ (a->takeSnapshot (longer.data(), (int)longer.size()), full);
    EXPECT_EQ (a->takeSnapshot (x.data(), -3), 0);
    EXPECT_EQ (a->takeSnapshot (nullptr, 100), 0);

    // A short copy under a full-size order: only the slots that fit run.
    ASSERT_TRUE (a->pull (x.data(), 4096, 14, full));
    EXPECT_FALSE (a->slots[0].hasData);
    EXPECT_TRUE (a->slots[1].hasData);
    EXPECT_EQ (a->slots[1].frames, 1);
    EXPECT_TRUE (a->slots[2].hasData);
    EXPECT_EQ (a->slots[2].frames, 7);
    // The band query uses only the slots that have data.
    EXPECT_GT (a->bandPower (a->averagePrefix, 375.0, rate), 0.5);
    // 375 Hz would normally be read from slot 0. Without data there, slot 1 takes over whole, with
    // no blend.
    EXPECT_DOUBLE_EQ (a->bandPower (a->averagePrefix, 375.0, rate),
                      a->slotBandPower (a->slots[1], a->averagePrefix, 375.0, rate));
}

TEST (SpectrumAnalyser, BandQueriesOutsideTheSpectrumReturnZero)
{
    auto a = reverb::makeSpectrumAnalyser();
    // Alternating signs put the energy at half the rate, so the zero just above it is a decision
    // and not an empty spectrum.
    std::vector<float> nyquist (full);
    for (int i = 0; i < full; ++i)
        nyquist[i] = (i % 2 == 0) ? 1.0f : -1.0f;
    a->pull (nyquist.data(), full, 14, full);

    EXPECT_GT (a->bandPower (a->averagePrefix, rate / 2, rate), 0.1);
    EXPECT_EQ (a->bandPower (a->averagePrefix, std::nextafter (rate / 2, rate), rate), 0.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // NaN compares false with every number, so a check such as f <= 0 would let it through on its
    // own.
    const double bad[][2] = { { 0.0, rate },   { -100.0, rate },  { nan, rate }, { 1000.0, nan },
                              { 1000.0, 0.0 }, { 1000.0, -rate }, { inf, rate }, { 1000.0, inf } };
    for (const auto& b : bad)
        EXPECT_EQ (a->bandPower (a->averagePrefix, b[0], b[1]), 0.0) << b[0] << " " << b[1];

    auto bare = std::make_unique<SpectrumAnalyser>();
    EXPECT_EQ (bare->bandPower (bare->averagePrefix, 1000.0, rate), 0.0);
}

TEST (SpectrumAnalyser, BandNarrowerThanABinReadsThatBin)
{
    auto a = reverb::makeSpectrumAnalyser();
    a->bandOctaves = 1e-5; // narrower than a bin everywhere
    // The constant part fills bin 0 and the alternating part the last bin, so both edge cases
    // below have something to read.
    std::vector<float> x (full);
    for (int i = 0; i < full; ++i)
        x[i] = 0.3f + (float)std::sin (i * 1.3) * 0.2f + ((i % 2 == 0) ? 0.1f : -0.1f);
    a->pull (x.data(), full, 14, full);

    const FftSlot& s = a->slots[0];
    const double binHz = rate / s.size;
    const struct
    {
        double f;
        int bin;
        // Bin 0 and the last bin count half: they have no mirror image at negative frequencies,
        // while each bin between them stands for two.
        double factor;
    } cases[] = {
        { binHz * 0.1, 0, 0.5 },
        { binHz * 300.2, 300, 1.0 },
        { rate / 2, s.bins - 1, 0.5 },
    };
    for (const auto& c : cases)
    {
        const double expected = a->average[s.binOffset + c.bin] * c.factor;
        // The reading is a difference of two prefix sums, so it carries a rounding error and
        // cannot match the stored float exactly.
        EXPECT_NEAR (a->slotBandPower (s, a->averagePrefix, c.f, rate), expected, expected * 1e-6 + 1e-15) << c.f;
    }
}

TEST (SpectrumAnalyser, ShorterTransformsTakeOverWithABlend)
{
    auto a = reverb::makeSpectrumAnalyser();
    // Bins four times as wide need a band four times as high, so the second limit is four times
    // the first. Slot 0 has no lower limit, and an index past the last slot gives 0.
    EXPECT_NEAR (a->minBandFrequency (1, rate), 811.0, 1.0);
    EXPECT_NEAR (a->minBandFrequency (2, rate), 3246.0, 1.0);
    EXPECT_EQ (a->minBandFrequency (0, rate), 0.0);
    EXPECT_EQ (a->minBandFrequency (3, rate), 0.0);

    // Noise-like input differs between the transforms, which shows the choice.
    std::vector<float> x (full);
    unsigned state = 12345;
    for (auto& v : x)
    {
        // A linear congruential generator; unsigned overflow wraps by definition, so the sequence
        // is the same everywhere. The upper 24 bits become a value from -0.5 up to just below 0.5.
        state = state * 1664525u + 1013904223u;
        v = (float)((double)(state >> 8) / (1 << 24) - 0.5);
    }
    a->pull (x.data(), full, 14, full);

    const double* P = a->averagePrefix;
    const double f1 = a->minBandFrequency (1, rate);
    const double f2 = a->minBandFrequency (2, rate);
    auto slotPower = [&] (int k, double f) { return a->slotBandPower (a->slots[k], P, f, rate); };

    EXPECT_DOUBLE_EQ (a->bandPower (P, f1 * 0.999, rate), slotPower (0, f1 * 0.999));
    EXPECT_DOUBLE_EQ (a->bandPower (P, f1, rate), slotPower (0, f1)); // t = 0: all slot 0
    // The blend runs over a third of an octave above the limit, with t = 3 * log2 (f / f1). A
    // sixth of an octave gives 0.5, and 0.34 octaves below is just past the end, where slot 1
    // reads alone.
    const double mid = f1 * std::pow (2.0, 1.0 / 6.0);                // t = 0.5
    EXPECT_NEAR (a->bandPower (P, mid, rate), 0.5 * (slotPower (0, mid) + slotPower (1, mid)), 1e-12);
    const double after = f1 * std::pow (2.0, 0.34);
    EXPECT_DOUBLE_EQ (a->bandPower (P, after, rate), slotPower (1, after));
    const double high = f2 * 2.0;
    EXPECT_DOUBLE_EQ (a->bandPower (P, high, rate), slotPower (2, high));
}

namespace
{
std::vector<float> noise (unsigned seed, float amplitude) { return analysis_test::noise (seed, amplitude, full); }

std::vector<double> bandsOf (const SpectrumAnalyser& a, const double* prefix)
{
    std::vector<double> out;
    for (double f = 20.0; f <= rate / 2; f *= 1.01)
        out.push_back (a.bandPower (prefix, f, rate));
    return out;
}
} // namespace

TEST (SpectrumAnalyser, BandQueriesReadTheLatestLevelsInAnyOrder)
{
    // One analyser is asked at every step, from the top down and from the
    // bottom up; a second one only at the end: the answers must be the same,
    // so that no query reads sums left from an earlier update.
    const auto a = noise (1, 0.8f), b = noise (2, 0.05f);
    for (int steps = 1; steps <= 4; ++steps)
    {
        auto asked = reverb::makeSpectrumAnalyser(), fresh = reverb::makeSpectrumAnalyser();
        for (int step = 0; step < steps; ++step)
        {
            const auto& x = step % 2 == 0 ? a : b;
            if (step == 3)
            {
                asked->idle();
                fresh->idle();
            }
            else
            {
                asked->pull (x.data(), full, 14, 1600);
                fresh->pull (x.data(), full, 14, 1600);
            }
            asked->bandPower (asked->peakPrefix, 15000.0, rate);
            asked->bandPower (asked->averagePrefix, 100.0, rate);
        }
        asked->bandPower (asked->averagePrefix, 5000.0, rate);
        const auto averages = bandsOf (*asked, asked->averagePrefix);
        const auto peaks = bandsOf (*asked, asked->peakPrefix);
        EXPECT_EQ (averages, bandsOf (*fresh, fresh->averagePrefix)) << steps;
        EXPECT_EQ (peaks, bandsOf (*fresh, fresh->peakPrefix)) << steps;
    }

    auto fresh = reverb::makeSpectrumAnalyser();
    fresh->pull (a.data(), full, 14, full);

    // The sums against the levels themselves: the whole 16384-point slot.
    const FftSlot& s = fresh->slots[0];
    double average = 0.0, peak = 0.0;
    for (int j = 0; j < s.bins; ++j)
    {
        average += fresh->average[j];
        peak += std::pow (10.0, fresh->peakDb (j) / 10.0) * (fresh->peakDb (j) > -200.0f ? 1.0 : 0.0);
    }
    const double whole = rate / 2 / std::pow (2.0, 1.0 / 48.0); // the band's top at the last bin
    fresh->slotBandPower (s, fresh->averagePrefix, whole, rate);
    EXPECT_NEAR (fresh->averagePrefix[s.bins], average, average * 1e-9);
    EXPECT_NEAR (fresh->peakPrefix[s.bins], peak, peak * 1e-5);
}

// What counts as sound in a snapshot over a silent analyser: any finite
// sample but zero, anywhere in it; infinities and NaNs are taken as zero.
TEST (SpectrumAnalyser, ASnapshotIsSilentOnlyWhenEverySampleIsZeroOrNotANumber)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float value;
        int at;
        bool analysed;
    };
    const Case cases[] = {
        { 1e-40f, 0, true },  // a denormal
        { -1e-20f, 8191, true },
        { std::numeric_limits<float>::max(), full - 1, true },
        { -std::numeric_limits<float>::max(), 17, true },
        { -0.0f, 5, false },
        { inf, 100, false },
        { -inf, full - 1, false },
        { std::numeric_limits<float>::quiet_NaN(), 31, false },
    };
    for (const auto& c : cases)
    {
        auto a = reverb::makeSpectrumAnalyser();
        std::vector<float> x (full, 0.0f);
        a->pull (x.data(), full, 14, full); // settled on silence
        const auto settled = a->revision();
        x[(std::size_t)c.at] = c.value;
        a->pull (x.data(), full, 14, 1600);
        EXPECT_EQ (a->revision() != settled, c.analysed) << c.value << " at " << c.at;
    }
}

// A ring that knows its snapshot is silent hands in no samples: whatever the
// analyser held from the last snapshot, it goes on as with those zeros.
TEST (SpectrumAnalyser, SilenceHandedInWithoutItsSamplesIsTheSameAsItsZeros)
{
    auto copied = reverb::makeSpectrumAnalyser();
    auto told = reverb::makeSpectrumAnalyser();
    const std::vector<float> quiet (full, 0.0f);
    const auto loud = noise (5, 0.5f);
    // Silence first, sound, then silence until every level is down.
    std::vector<bool> silentSteps (3, true);
    silentSteps.push_back (false);
    silentSteps.insert (silentSteps.end(), 400, true);

    int step = 0;
    for (const bool silentStep : silentSteps)
    {
        SCOPED_TRACE (step++);
        const auto before = copied->revision();
        const auto toldBefore = told->revision();
        if (silentStep)
        {
            copied->pull (quiet.data(), full, 14, 1600);
            EXPECT_EQ (told->takeSilence (full), full);
            told->analyseSnapshot (14, 1600);
        }
        else
        {
            copied->pull (loud.data(), full, 14, 1600);
            told->pull (loud.data(), full, 14, 1600);
        }
        ASSERT_EQ (told->revision() != toldBefore, copied->revision() != before);
        for (const double hz : { 60.0, 1000.0, 9000.0 })
        {
            ASSERT_EQ (told->bandPower (told->averagePrefix, hz, rate), copied->bandPower (copied->averagePrefix, hz, rate));
            ASSERT_EQ (told->bandPower (told->peakPrefix, hz, rate), copied->bandPower (copied->peakPrefix, hz, rate));
        }
    }
    EXPECT_EQ (told->bandPower (told->averagePrefix, 1000.0, rate), 0.0) << "the levels came down";
}

TEST (SpectrumAnalyser, SilenceOverSilenceIsNotAnalysedAgain)
{
    auto a = reverb::makeSpectrumAnalyser();
    const std::vector<float> quiet (full, 0.0f);
    const auto start = a->revision();
    a->pull (quiet.data(), full, 14, full);
    EXPECT_TRUE (a->slots[0].hasData) << "the first snapshot counts, silent or not";
    EXPECT_NE (a->revision(), start);

    const auto settled = a->revision();
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_TRUE (a->pull (quiet.data(), full, 14, 1600));
        a->idle();
    }
    EXPECT_EQ (a->revision(), settled);
    EXPECT_EQ (a->idleCount, 1);

    // Sound changes the spectra; after it, silence brings every level down to
    // silence, and from then on nothing changes.
    const auto x = noise (3, 0.5f);
    a->pull (x.data(), full, 14, 1600);
    EXPECT_NE (a->revision(), settled);
    EXPECT_GT (a->bandPower (a->averagePrefix, 1000.0, rate), 0.0);
    std::uint64_t last = a->revision();
    int changing = 0;
    for (int i = 0; i < 600; ++i)
    {
        a->pull (quiet.data(), full, 14, 1600);
        changing += a->revision() != last ? 1 : 0;
        last = a->revision();
    }
    EXPECT_LT (changing, 600);
    EXPECT_EQ (a->bandPower (a->averagePrefix, 1000.0, rate), 0.0);
    EXPECT_EQ (a->bandPower (a->peakPrefix, 1000.0, rate), 0.0);
    a->pull (quiet.data(), full, 14, 1600);
    a->idle();
    EXPECT_EQ (a->revision(), last);

    // A snapshot of non-finite samples is silence too; a single sample is not.
    auto odd = quiet;
    odd[100] = std::numeric_limits<float>::quiet_NaN();
    a->pull (odd.data(), full, 14, 1600);
    EXPECT_EQ (a->revision(), last);
    odd[full - 1] = 1e-3f;
    a->pull (odd.data(), full, 14, 1600);
    EXPECT_NE (a->revision(), last);
}

TEST (SpectrumAnalyser, TopBinHoldsTheNyquistTone)
{
    // Samples alternating +1 and -1: the last bin of every slot holds the
    // window's sum squared, scaled.
    std::vector<float> x (full);
    for (int i = 0; i < full; ++i)
        x[(size_t)i] = i % 2 == 0 ? 1.0f : -1.0f;
    auto a = reverb::makeSpectrumAnalyser();
    a->pull (x.data(), full, 14, 1600);
    for (int k = 0; k < a->engineCount; ++k)
    {
        const FftSlot& s = a->slots[k];
        double sum = 0.0;
        for (int i = 0; i < s.size; ++i)
            sum += a->windows[s.windowOffset + i];
        const double expected = s.powerScale * sum * sum;
        EXPECT_NEAR (a->average[s.binOffset + s.bins - 1], expected, expected * 1e-4) << k;
    }
}
