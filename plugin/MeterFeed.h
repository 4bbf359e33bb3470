#pragma once

#include "engine/BlockMeters.h"
#include "plugin/AnalyserRing.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace reverb
{
/** The meter values that one publication carries. */
struct MeterFrame
{
    float dryPeakDb = -120.0f;
    float wetPeakDb = -120.0f;
    float dryRmsDb = -120.0f;
    float wetRmsDb = -120.0f;
    float duckGainDb = 0.0f;
    float detectorDb = -120.0f;
    float deessGainDb = 0.0f;
    float deessLevelDb = -120.0f;
    std::int32_t activeTank = 0;
    std::uint64_t sequence = 0;
};

/** What the audio thread hands to the editor: the meter frame behind the
    `published` flag, the three analyser rings, and the editor's requests.

    The audio thread writes `frame` only while `published` is 0 and sets it
    (release) when the frame is complete; the editor copies the frame after an
    acquire read of 1 and then clears the flag. */
class MeterFeed
{
public:
    enum Ring
    {
        inputRing = 0,
        midRing = 1,
        sideRing = 2
    };

    MeterFeed();

    MeterFrame frame;
    std::atomic<std::uint8_t> published { 0 };
    std::atomic<std::uint8_t> meterReset { 0 };

    // Accumulators, audio thread only.
    double dryPeak = 0.0;
    double wetPeak = 0.0;
    double drySumSquares = 0.0;
    double wetSumSquares = 0.0;
    double sampleCount = 0.0;
    float duckGainDb = 0.0f;
    float detectorDb = -120.0f;
    float deessGainDb = 0.0f;
    float deessLevelDb = -120.0f;
    std::int32_t activeTank = 0;
    std::uint64_t frameCounter = 0;

    std::array<std::unique_ptr<AnalyserRing>, 3> rings;

    std::atomic<std::int32_t> snapshotOrder { 12 };
    std::atomic<std::int32_t> openEditors { 0 };
    std::atomic<std::uint8_t> analyserReset { 0 };
    std::atomic<double> sampleRate { 48000.0 };

    // Writer side (audio thread).
    void resetAccumulators() noexcept;
    void accumulate (const quorvane::space::engines::BlockMeters& chunk, int length) noexcept;
    /** Turns the accumulators into the frame; only call while `published` is 0. */
    void publish() noexcept;
    void pushMidSide (const float* mid, const float* side, int n) noexcept;
    void emptyRings() noexcept;

    // Reader side (message thread).
    /** Copies a waiting frame and hands the frame back; false when none waits. */
    bool takeFrame (MeterFrame& destination) noexcept;
    /** An editor opens: requests its snapshot order and fresh meters and rings. */
    void editorOpened (int order) noexcept;
    void editorClosed() noexcept;
};

} // namespace reverb
