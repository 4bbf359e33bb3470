/*
 * Runs a writer thread and a reader thread on the same MeterFeed and DspLoad and checks that what
 * crosses between them arrives whole. The writer pushes a ramp with a slope of one, so any gap or
 * mix of two snapshots shows up as a wrong difference between neighbours. The meter input is the
 * same in every block, so each frame taken must show the same level. The reader polls until the
 * writer sets done, and only then joins it.
 */
#include "plugin/AnalyserRing.h"
#include "plugin/DspLoad.h"
#include "plugin/MeterFeed.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
using reverb::AnalyserRing;
using reverb::MeterFeed;

constexpr int blocks = 20000;
constexpr int blockSize = 64;

// The audio side: a ramp into every ring, a chunk of meters per block, a
// publication whenever the reader took the last frame, and the load figures.
void audioThread (MeterFeed& feed, reverb::DspLoad& load, std::atomic<bool>& done)
{
    // The ramp ends near 20000 * 64 = 1,280,000, below 2^24, so every value and every difference
    // is exact in a float and the reader can compare with equality.
    float next = 0.0f;
    std::vector<float> mid (blockSize), side (blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            feed.rings[0]->push (next);
            mid[(size_t)i] = next;
            side[(size_t)i] = -next;
            next += 1.0f;
        }
        feed.pushMidSide (mid.data(), side.data(), blockSize);

        quorvane::space::engines::BlockMeters m;
        m.dryPeak = 0.5;
        // Squares of 0.5 over two channels of 64 samples: 0.25 * 2 * 64 = 32. The mean is 32 / 128
        // = 0.25 and its root 0.5, so RMS and peak both read about -6.02 dB.
        m.drySumSquares = 0.25 * 2 * blockSize;
        if (feed.meterReset.exchange (0) != 0)
            feed.resetAccumulators();
        feed.accumulate (m, blockSize);
        if (feed.published.load (std::memory_order_acquire) == 0)
            feed.publish();

        for (auto& ring : feed.rings)
            ring->snapshot (10 + b % 3, 100);

        reverb::StageTimes t;
        t.total = t.reverb = 0.0004;
        load.update (t, blockSize, 48000.0);
    }
    done = true;
}

TEST (Handoff, ReaderSeesOnlyWholeFramesAndUnbrokenSnapshots)
{
    MeterFeed feed;
    reverb::DspLoad load;
    std::atomic<bool> done { false };
    std::thread audio ([&] { audioThread (feed, load, done); });

    std::vector<float> taken (AnalyserRing::capacity);
    std::uint64_t lastSequence = 0;
    int frames = 0, snapshots = 0;
    while (! done)
    {
        reverb::MeterFrame frame;
        if (feed.takeFrame (frame))
        {
            ASSERT_GT (frame.sequence, lastSequence);
            lastSequence = frame.sequence;
            ASSERT_NEAR (frame.dryPeakDb, 20.0f * std::log10 (0.5f), 1e-4f);
            ASSERT_NEAR (frame.dryRmsDb, 20.0f * std::log10 (0.5f), 1e-3f);
            ++frames;
        }

        for (int r = 0; r < 3; ++r)
        {
            AnalyserRing::Taken info;
            if (! feed.rings[(size_t)r]->take (taken.data(), info))
                continue;
            ASSERT_EQ (info.length, 1 << info.order);
            // Ring 2 carries the negated ramp and falls by one per sample; the other two rise by
            // one.
            const float sign = r == 2 ? -1.0f : 1.0f;
            for (int i = 1; i < info.length; ++i)
                ASSERT_EQ (taken[(size_t)i] - taken[(size_t)i - 1], sign) << "ring " << r << " at " << i;
            ++snapshots;
        }

        // This also holds while frames is still 0, so editors open and close on every pass before
        // the first frame arrives.
        if (frames % 50 == 0)
        {
            feed.editorOpened (12);
            feed.editorClosed();
            load.clearPeaks();
        }
        ASSERT_TRUE (std::isfinite (load.smoothedTotal.load (std::memory_order_relaxed)));
        std::this_thread::yield();
    }
    audio.join();

    // Without these two checks the test would also pass if the reader never received anything.
    EXPECT_GT (frames, 0);
    EXPECT_GT (snapshots, 0);
}
} // namespace
