#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace reverb
{
enum class DspStage
{
    Reverb = 0,
    Analyzers = 1,
    Loop = 2,
    Total = 3
};

/** Seconds that one block spent in each stage. */
struct StageTimes
{
    double reverb = 0.0;
    double analysers = 0.0;
    double loop = 0.0;
    double total = 0.0;
};

/** The block processing's own load, in percent of each block's duration.

    Written by the audio thread; read by the footer and the load panel, whose
    reset clears the worst values, overruns and history. The fields are relaxed
    atomics so that both sides may touch them without a data race. */
struct DspLoad
{
    static constexpr int numStages = 4;
    static constexpr int historySize = 120;

    std::atomic<float> smoothedTotal { 0.0f };
    std::array<std::atomic<float>, numStages> mean {};
    std::array<std::atomic<float>, numStages> worst {};
    std::atomic<std::int32_t> overruns { 0 };
    std::array<std::atomic<float>, historySize> history {};
    std::atomic<std::int32_t> historyIndex { 0 };

    // The window being collected, audio thread only.
    float windowMax = 0.0f;
    std::int32_t windowSamples = 0;

    /** Adds one block of n samples; a block without samples changes nothing. */
    void update (const StageTimes& seconds, int n, double sampleRate) noexcept;

    /** The load panel's reset: worst values, overruns and history. */
    void clearPeaks() noexcept;

    float get (const std::atomic<float>& field) const noexcept { return field.load (std::memory_order_relaxed); }
};

} // namespace reverb
