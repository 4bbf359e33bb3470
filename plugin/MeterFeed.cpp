/*
 * Gathers the audio thread's block meters into one frame at a time and passes it to the editor
 * through the published flag. accumulate folds in blocks until publish converts and resets the
 * totals; takeFrame copies the frame and gives it back. An opening editor leaves requests in
 * atomics for the audio thread instead of touching its accumulators.
 */
#include "plugin/MeterFeed.h"

#include <algorithm>
#include <cmath>

namespace reverb
{
namespace
{
// The floor of 1.0e-6 is -120 dB, so silence does not take the logarithm of zero.
float toDb (double linear) { return (float)(20.0 * std::log10 (std::max (1.0e-6, linear))); }
} // namespace

MeterFeed::MeterFeed()
{
    for (auto& ring : rings)
        ring = makeAnalyserRing();
}

// activeTank and frameCounter are left out: the first holds the latest block's value, the second
// goes on rising from frame to frame.
void MeterFeed::resetAccumulators() noexcept
{
    dryPeak = wetPeak = 0.0;
    drySumSquares = wetSumSquares = 0.0;
    sampleCount = 0.0;
    duckGainDb = 0.0f;
    detectorDb = -120.0f;
    deessGainDb = 0.0f;
    deessLevelDb = -120.0f;
}

void MeterFeed::accumulate (const quorvane::space::engines::BlockMeters& b, int length) noexcept
{
    dryPeak = std::max (b.dryPeak, dryPeak);
    wetPeak = std::max (b.wetPeak, wetPeak);
    drySumSquares += b.drySumSquares;
    wetSumSquares += b.wetSumSquares;
    // The sums cover both channels, hence two values per sample: a block of 480 counts 960. Gains
    // keep their minimum, the deepest reduction, and levels their maximum.
    sampleCount += 2.0 * length;
    duckGainDb = std::min (duckGainDb, b.duckGainDb);
    detectorDb = std::max (detectorDb, b.detectorDb);
    deessGainDb = std::min (deessGainDb, b.deessGainDb);
    deessLevelDb = std::max (deessLevelDb, b.deessLevelDb);
    activeTank = b.activeTank;
}

void MeterFeed::publish() noexcept
{
    const auto rms = [this] (double sum) { return sampleCount > 0.0 ? std::sqrt (sum / sampleCount) : 0.0; };

    frame.dryPeakDb = toDb (dryPeak);
    frame.wetPeakDb = toDb (wetPeak);
    frame.dryRmsDb = toDb (rms (drySumSquares));
    frame.wetRmsDb = toDb (rms (wetSumSquares));
    frame.duckGainDb = duckGainDb;
    frame.detectorDb = detectorDb;
    frame.deessGainDb = deessGainDb;
    frame.deessLevelDb = deessLevelDb;
    frame.activeTank = activeTank;
    frame.sequence = ++frameCounter;

    resetAccumulators();
    published.store (1, std::memory_order_release);
}

void MeterFeed::pushMidSide (const float* mid, const float* side, int n) noexcept
{
    auto& m = *rings[midRing];
    auto& s = *rings[sideRing];
    for (int i = 0; i < n; ++i)
    {
        m.push (mid[i]);
        s.push (side[i]);
    }
}

void MeterFeed::emptyRings() noexcept
{
    for (auto& ring : rings)
        ring->empty();
}

bool MeterFeed::takeFrame (MeterFrame& destination) noexcept
{
    if (published.load (std::memory_order_acquire) != 1)
        return false;
    destination = frame;
    published.store (0, std::memory_order_release);
    return true;
}

void MeterFeed::editorOpened (int order) noexcept
{
    snapshotOrder.exchange (order);
    meterReset.store (1);
    std::uint8_t wasPublished = 1;
    // Withdraws a frame still waiting from before, so that the new editor does not take it for a
    // current one.
    published.compare_exchange_strong (wasPublished, 0);
    analyserReset.exchange (1);
    openEditors.fetch_add (1);
}

void MeterFeed::editorClosed() noexcept { openEditors.fetch_sub (1); }

} // namespace reverb
