#include "plugin/AnalyserRing.h"
#include "plugin/DspLoad.h"
#include "plugin/MeterFeed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
using reverb::AnalyserRing;
using reverb::DspLoad;
using reverb::MeterFeed;

// Each sample's value is its own position in the stream, so a test can tell from a value which
// sample it got. A float holds these counts exactly up to 2^24.
void pushRamp (AnalyserRing& ring, int count)
{
    for (int i = 0; i < count; ++i)
        ring.push ((float)ring.writeCount);
}

TEST (AnalyserRing, IsAlignedAndEmptyAtCreation)
{
    auto ring = reverb::makeAnalyserRing();
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (ring.get()) % 64, 0u);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (&ring->ready) % 64, 0u);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (ring->snapshotSamples) % 64, 0u);
    EXPECT_EQ (ring->writeCount, 0u);
    EXPECT_EQ (ring->samples[100], 0.0f);
    EXPECT_EQ (ring->ready.load(), 0);
}

// A snapshot is silent when every sample of it is zero by its bits: a
// denormal (which a flush-to-zero comparison takes for zero) and a NaN count
// as sound; sound older than the snapshot does not.
TEST (AnalyserRing, KnowsWhenEverySampleOfTheSnapshotIsZero)
{
    constexpr int order = 10, length = 1 << order;
    struct Case
    {
        const char* what;
        float value;
        int fromEnd; // where it is pushed: samples before the snapshot's end, 0 for none
        bool silent;
    };
    const Case cases[] = {
        { "only zeros", 0.0f, 0, true },
        { "a negative zero", -0.0f, 1, true },
        { "sound just before the snapshot", 0.5f, length + 1, true },
        { "sound at its first sample", 0.5f, length, false },
        { "sound at its last sample", -0.25f, 1, false },
        { "a denormal", 1e-40f, 300, false },
        { "a NaN", std::numeric_limits<float>::quiet_NaN(), 7, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto ring = reverb::makeAnalyserRing();
        const int total = 3000;
        for (int i = 0; i < total; ++i)
            ring->push (c.fromEnd > 0 && i == total - c.fromEnd ? c.value : 0.0f);
        ring->snapshot (order, 1);
        ASSERT_EQ (ring->ready.load(), 1);
        EXPECT_EQ (ring->snapshotSilent != 0, c.silent);
        ring->ready.store (0);
    }

    // Forgetting the samples forgets the sound.
    auto ring = reverb::makeAnalyserRing();
    ring->push (1.0f);
    ring->empty();
    for (int i = 0; i < length; ++i)
        ring->push (0.0f);
    ring->snapshot (order, 1);
    EXPECT_EQ (ring->snapshotSilent, 1);
}

TEST (AnalyserRing, SnapshotHoldsTheNewestSamplesOldestFirstAcrossTheWrap)
{
    auto ring = reverb::makeAnalyserRing();
    // One short of the 1024 samples that order 10 needs.
    pushRamp (*ring, 1023);
    ring->snapshot (10, 1);
    EXPECT_EQ (ring->ready.load(), 0) << "fewer than 2^order samples never snapshot";

    pushRamp (*ring, 20000 - 1023);
    ring->snapshot (12, 1);
    ASSERT_EQ (ring->ready.load(), 1);
    EXPECT_EQ (ring->snapshotLength, 4096);
    EXPECT_EQ (ring->snapshotOrder, 12);
    EXPECT_EQ (ring->newSamples, 16384) << "capped after a long pause";
    // 20000 samples were pushed in total, so the newest 4096 carry the values 15904 to 19999.
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ (ring->snapshotSamples[i], (float)(20000 - 4096 + i)) << i;
}

TEST (AnalyserRing, WaitsForTheReaderAndTheHop)
{
    auto ring = reverb::makeAnalyserRing();
    std::vector<float> taken (AnalyserRing::capacity);
    AnalyserRing::Taken info;

    pushRamp (*ring, 2048);
    ring->snapshot (11, 1600);
    ASSERT_TRUE (ring->take (taken.data(), info));
    EXPECT_EQ (info.length, 2048);
    EXPECT_EQ (taken[2047], 2047.0f);
    // Taking a snapshot releases it, so the second attempt finds nothing.
    EXPECT_FALSE (ring->take (taken.data(), info));

    // One sample short of the hop of 1600.
    pushRamp (*ring, 1599);
    ring->snapshot (11, 1600);
    EXPECT_EQ (ring->ready.load(), 0) << "hop not yet reached";

    ring->snapshot (10, 1600);
    ASSERT_EQ (ring->ready.load(), 1) << "a new order skips the hop wait";
    EXPECT_EQ (ring->snapshotLength, 1024);
    // The refused attempt did not restart the count, so the 1599 samples are still reported as
    // new.
    EXPECT_EQ (ring->newSamples, 1599);

    pushRamp (*ring, 5000);
    ring->snapshot (11, 1);
    EXPECT_EQ (ring->snapshotLength, 1024) << "a snapshot waiting for the reader stays frozen";

    ring->empty();
    // Clears the snapshot still waiting, so that ready can show whether the next call makes a new
    // one. With order 10, 100 samples after emptying are too few.
    ring->ready.store (0);
    pushRamp (*ring, 100);
    ring->snapshot (10, 1);
    EXPECT_EQ (ring->ready.load(), 0) << "an emptied ring needs 2^order new samples";
}

// The gain, level and tank values are fixed and distinct, so a test can recognise them in the
// published frame.
quorvane::space::engines::BlockMeters chunkMeters (double dryPeak, double wetPeak, double drySum, double wetSum)
{
    quorvane::space::engines::BlockMeters b;
    b.dryPeak = dryPeak;
    b.wetPeak = wetPeak;
    b.drySumSquares = drySum;
    b.wetSumSquares = wetSum;
    b.duckGainDb = 0.0f;
    b.detectorDb = -120.0f;
    b.deessGainDb = -3.0f;
    b.deessLevelDb = -20.0f;
    b.activeTank = 2;
    return b;
}

TEST (MeterFeed, SilenceGivesTheFloor)
{
    MeterFeed feed;
    feed.accumulate (chunkMeters (0, 0, 0, 0), 512);
    feed.publish();
    reverb::MeterFrame frame;
    ASSERT_TRUE (feed.takeFrame (frame));
    EXPECT_EQ (frame.dryPeakDb, -120.0f);
    EXPECT_EQ (frame.wetPeakDb, -120.0f);
    EXPECT_EQ (frame.dryRmsDb, -120.0f);
    EXPECT_EQ (frame.wetRmsDb, -120.0f);
    EXPECT_EQ (frame.sequence, 1u);
    EXPECT_FALSE (feed.takeFrame (frame));
}

TEST (MeterFeed, AFrameCoversEverythingSinceThePreviousPublication)
{
    MeterFeed feed;
    // Two chunks of 100 sample frames: dry RMS over 400 values.
    feed.accumulate (chunkMeters (0.5, 0.1, 100.0, 4.0), 100);
    feed.accumulate (chunkMeters (0.25, 0.2, 0.0, 0.0), 100);
    feed.publish();

    reverb::MeterFrame frame;
    ASSERT_TRUE (feed.takeFrame (frame));
    EXPECT_NEAR (frame.dryPeakDb, 20.0 * std::log10 (0.5), 1e-4);
    EXPECT_NEAR (frame.wetPeakDb, 20.0 * std::log10 (0.2), 1e-4);
    // Two chunks of 100 frames with two channels give 400 values. The mean square is 100 / 400 =
    // 0.25 and the RMS 0.5, about -6 dB. Each peak is the larger of the two chunks.
    EXPECT_NEAR (frame.dryRmsDb, 20.0 * std::log10 (std::sqrt (100.0 / 400.0)), 1e-4);
    EXPECT_NEAR (frame.wetRmsDb, 20.0 * std::log10 (std::sqrt (4.0 / 400.0)), 1e-4);
    EXPECT_EQ (frame.deessGainDb, -3.0f);
    EXPECT_EQ (frame.deessLevelDb, -20.0f);
    EXPECT_EQ (frame.activeTank, 2);
    EXPECT_EQ (feed.sampleCount, 0.0) << "publishing restarts the accumulation";
}

TEST (MeterFeed, EditorOpeningRequestsFreshMetersAndRings)
{
    MeterFeed feed;
    // Publishes first, so that the zero expected in published below is the work of editorOpened.
    feed.publish();
    feed.editorOpened (13);
    EXPECT_EQ (feed.snapshotOrder.load(), 13);
    EXPECT_EQ (feed.meterReset.load(), 1);
    EXPECT_EQ (feed.published.load(), 0);
    EXPECT_EQ (feed.analyserReset.load(), 1);
    EXPECT_EQ (feed.openEditors.load(), 1);
    feed.editorClosed();
    EXPECT_EQ (feed.openEditors.load(), 0);
}

// Index 0 of the load figures follows the reverb time and index 3 the total, so a total of 50 %
// shows as 25 % at index 0.
reverb::StageTimes timesOf (double total)
{
    reverb::StageTimes t;
    t.reverb = total * 0.5;
    t.analysers = total * 0.25;
    t.total = total;
    return t;
}

TEST (DspLoad, AnEmptyBlockLeavesTheFiguresAlone)
{
    DspLoad load;
    load.update (timesOf (0.001), 480, 48000.0);
    const float before = load.smoothedTotal.load();
    // A block of no samples lasts no time, and dividing by that would put infinity or NaN into the
    // smoothed values, where it would remain.
    load.update (timesOf (0.0001), 0, 48000.0);
    load.update (timesOf (0.001), 480, 48000.0);
    EXPECT_TRUE (std::isfinite (load.smoothedTotal.load()));
    EXPECT_GT (load.smoothedTotal.load(), before);
    for (int k = 0; k < DspLoad::numStages; ++k)
        EXPECT_TRUE (std::isfinite (load.mean[(size_t)k].load())) << k;
}

TEST (DspLoad, PercentMeansWorstOverrunsAndHistory)
{
    DspLoad load;
    // 480 samples at 48 kHz last 10 ms; 5 ms of work is 50 %.
    load.update (timesOf (0.005), 480, 48000.0);
    EXPECT_NEAR (load.worst[3].load(), 50.0f, 1e-3f);
    EXPECT_NEAR (load.worst[0].load(), 25.0f, 1e-3f);
    // One block moves the mean 1 % of the way from 0 to 50, to 0.5, while the worst value jumps
    // there at once.
    EXPECT_NEAR (load.mean[3].load(), 50.0f * 0.01f, 1e-3f);
    EXPECT_EQ (load.overruns.load(), 0);

    load.update (timesOf (0.012), 480, 48000.0);
    EXPECT_EQ (load.overruns.load(), 1) << "a block longer than its duration";
    EXPECT_NEAR (load.worst[3].load(), 120.0f, 1e-3f);

    for (int i = 0; i < 8; ++i)
        load.update (timesOf (0.001), 480, 48000.0);
    EXPECT_EQ (load.historyIndex.load(), 1) << "ten blocks of 10 ms make one 0.1 s window";
    // The finished window keeps its worst block, the one of 12 ms in 10 ms, and not an average.
    EXPECT_NEAR (load.history[1].load(), 120.0f, 1e-3f);
    EXPECT_EQ (load.windowSamples, 0);

    load.clearPeaks();
    EXPECT_EQ (load.worst[3].load(), 0.0f);
    EXPECT_EQ (load.overruns.load(), 0);
    EXPECT_EQ (load.history[1].load(), 0.0f);
    // Clearing wipes the peaks and the stored history but keeps the write position and the running
    // means.
    EXPECT_EQ (load.historyIndex.load(), 1);
    EXPECT_GT (load.mean[3].load(), 0.0f);
}
} // namespace
