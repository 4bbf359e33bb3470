/*
 * Turns the seconds measured for each block into percentages of its duration. update folds them
 * into running means, maxima, an overrun count and a ring of window peaks, carrying the unfinished
 * window between calls. clearPeaks wipes the maxima, count and ring but leaves the means and that
 * window alone.
 */
#include "plugin/DspLoad.h"

#include <algorithm>

namespace reverb
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

void glide (std::atomic<float>& value, float target, float coefficient) noexcept
{
    const auto v = value.load (relaxed);
    value.store (v + (target - v) * coefficient, relaxed);
}
} // namespace

void DspLoad::update (const StageTimes& seconds, int n, double sampleRate) noexcept
{
    // An empty block has no duration: its percentages would be NaN for good.
    if (n <= 0)
        return;

    const double rate = std::max (sampleRate, 1.0);
    const double blockSeconds = n / rate;
    const auto percent = [blockSeconds] (double t) { return (float)(t * 100.0 / blockSeconds); };
    const std::array<float, numStages> stages { percent (seconds.reverb), percent (seconds.analysers),
                                                percent (seconds.loop), percent (seconds.total) };
    const float total = stages[(size_t)DspStage::Total];
    // Weighting by duration gives the means a time constant of about one second: 480 samples at 48
    // kHz weigh 0.01. The cap stops glide from overshooting its target.
    const auto coefficient = (float)std::min (blockSeconds, 1.0);

    glide (smoothedTotal, total, coefficient);
    for (size_t k = 0; k < (size_t)numStages; ++k)
    {
        glide (mean[k], stages[k], coefficient);
        if (stages[k] > worst[k].load (relaxed))
            worst[k].store (stages[k], relaxed);
    }

    if (total > 100.0f)
        overruns.fetch_add (1, relaxed);

    windowMax = std::max (total, windowMax);
    windowSamples += n;
    // A window lasts about 0.1 s, 4800 samples at 48 kHz, so the 120 slots span some 12 s.
    if (windowSamples >= (std::int32_t) (sampleRate * 0.1))
    {
        const auto next = (historyIndex.load (relaxed) + 1) % historySize;
        history[(size_t)next].store (windowMax, relaxed);
        historyIndex.store (next, relaxed);
        windowMax = 0.0f;
        windowSamples = 0;
    }
}

void DspLoad::clearPeaks() noexcept
{
    for (auto& w : worst)
        w.exchange (0.0f);
    overruns.exchange (0);
    for (auto& h : history)
        h.exchange (0.0f);
}

} // namespace reverb
