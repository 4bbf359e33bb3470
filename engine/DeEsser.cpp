/*
 * Lowers one frequency band while that band is loud. For each sample the highest band-passed peak
 * of the channels drives one envelope; softKnee turns its level into a gain in dB, which is
 * smoothed and given to a bell at the detector's centre and q. The channels share that gain, so
 * their balance holds. process refuses blocks until prepare has succeeded; configure may come
 * earlier, because prepare applies the stored request again at its own rate.
 */
#include "engine/DeEsser.h"

#include "engine/Flush.h"
#include "engine/TimeCoefficient.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace quorvane::space::engines
{
namespace
{
constexpr double detectorLimit = 1000000.0;
constexpr double envelopeMs = 2.0;
constexpr int bellRedesignInterval = 16;
} // namespace

bool DeEsser::prepare (double newSampleRate, int newChannels)
{
    if (newChannels < 1 || newChannels > maxChannels)
        return false;

    sampleRate = usableSampleRate (newSampleRate);
    channels = newChannels;
    detector.init (sampleRate, channels);
    bell.init (sampleRate, channels);
    configure (requested);
    reset();
    ready = true;
    return true;
}

void DeEsser::configure (const DeEssConfig& c)
{
    requested = c;
    centreHz = std::isfinite (c.centreHz) ? c.centreHz : 7000.0;
    q = std::isfinite (c.q) ? c.q : 2.0;
    designDetector();

    thresholdDb = std::isfinite (c.thresholdDb) ? c.thresholdDb : 0.0;
    ratio = (std::isfinite (c.ratio) && c.ratio > 1.0) ? c.ratio : 1.0;
    kneeDb = (std::isfinite (c.kneeDb) && c.kneeDb > 0.0) ? c.kneeDb : 0.0;
    rangeDb = (std::isfinite (c.rangeDb) && c.rangeDb > 0.0) ? std::min (c.rangeDb, 400.0) : 0.0;

    smootherAttack = timeCoefficient (sampleRate, c.attackMs);
    smootherRelease = timeCoefficient (sampleRate, c.releaseMs);
    envelopeAttack = timeCoefficient (sampleRate, envelopeMs);
    envelopeRelease = timeCoefficient (sampleRate, envelopeMs);

    designBell();
}

void DeEsser::reset()
{
    detector.clear();
    bell.clear();
    envelope = 0.0f;
    smoothed = 0.0f;
    // Zeroed before designBell, which reads it, so the bell starts flat.
    bellGainDb = 0.0;
    designBell();
    redesignCounter = 0;
    // This is -180 dB, the same floor that process uses for silence.
    levelDb = (float)(20.0 * std::log10 (1e-9));
    gainDb = 0.0f;
    channelsLast = 0;
}

bool DeEsser::isQuiet() const noexcept
{
    const auto zero = [] (const auto& x) {
        std::remove_const_t<std::remove_reference_t<decltype (x)>> none {};
        // Compares bytes, so a negative zero does not count as zero here.
        return std::memcmp (&x, &none, sizeof x) == 0;
    };
    return zero (envelope) && zero (smoothed) && zero (bellGainDb) && zero (gainDb) && detector.isSilent() &&
           bell.isSilent();
}

void DeEsser::rest (int n) noexcept
{
    // Holds only while isQuiet is true, since envelope, smoothing and filters are not moved on.
    // The counter keeps its phase: 10 plus 30 samples gives 40, which wraps to 8.
    if (n <= 0)
        return;
    // A redesign would repeat the flat bell; the detector reads silence.
    redesignCounter = (redesignCounter + n) % bellRedesignInterval;
    levelDb = (float)(20.0 * std::log10 (1e-9));
}

double DeEsser::softKnee (double level) const noexcept
{
    const double over = [&] {
        const double o = level - thresholdDb;
        const double k = kneeDb;
        if (k <= 0.0)
            return std::max (o, 0.0);
        if (o <= -k / 2.0)
            return 0.0;
        if (o >= k / 2.0)
            return o;
        // The parabola joins both straight parts: with a knee of 6 it gives 0 at -3, 0.75 at 0 and
        // 3 at +3.
        return (o + k / 2.0) * (o + k / 2.0) / (2.0 * k);
    }();

    // 6 dB over at a ratio of 3 gives -4 dB, if rangeDb allows it. A ratio of 1 makes the factor
    // 0; times an infinite over that is NaN, which clamp lets through and the next line takes as
    // no reduction.
    const double reduction = std::clamp (-over * (1.0 - 1.0 / ratio), -rangeDb, rangeDb);
    return std::isnan (reduction) ? 0.0 : reduction;
}

bool DeEsser::process (float* const* data, int numChannels, int n)
{
    if (! ready || numChannels < 0 || numChannels > channels)
        return false;

    // Channels that stop being used must not resume from a stale state.
    for (int j = numChannels; j < channelsLast; ++j)
        clearChannel (j);
    channelsLast = numChannels;

    for (int i = 0; i < n; ++i)
    {
        float peak = 0.0f;
        for (int j = 0; j < numChannels; ++j)
        {
            const float x = data[j][i];
            // Only the detector gets the limited value; the bell filters the sample as it came.
            // The square of the limit, 1e12, still fits a float, and NaN counts as silence.
            const float limited = std::isnan (x) ? 0.0f : (float)std::clamp ((double)x, -detectorLimit, detectorLimit);
            peak = std::max (peak, std::abs (detector.tick (j, limited)));
        }

        const float power = peak * peak;
        // The coefficient is the share of the old distance kept per sample: at 0.9, an envelope of
        // 0 moves to 0.1 for a power of 1.
        envelope = power + (envelope - power) * (power > envelope ? envelopeAttack : envelopeRelease);
        levelDb = (float)(20.0 * std::log10 (std::max (1e-9, std::sqrt ((double)envelope))));

        const double target = softKnee (levelDb);
        // Magnitudes are compared because the gains are negative: growing reduction uses the
        // attack, shrinking reduction the release.
        const float coefficient = std::abs (target) > std::abs ((double)smoothed) ? smootherAttack : smootherRelease;
        smoothed = (float)(target + ((double)smoothed - target) * coefficient);

        // The bell is redesigned on every 16th sample. The counter runs on across calls, so the
        // spacing does not depend on the block size, and after reset the first sample redesigns at
        // once.
        if (redesignCounter == 0)
        {
            bellGainDb = smoothed;
            designBell();
            gainDb = (float)bellGainDb;
        }
        redesignCounter = (redesignCounter + 1) % bellRedesignInterval;

        for (int j = 0; j < numChannels; ++j)
            data[j][i] = bell.tick (j, data[j][i]);
    }

    flushStates();
    return true;
}

void DeEsser::designDetector() { detector.designBandPass (centreHz, q); }

void DeEsser::designBell() { bell.design (Svf::bell, centreHz, q, bellGainDb); }

void DeEsser::clearChannel (int channel)
{
    for (auto* filter : { &detector, &bell })
        filter->ic1[channel] = filter->ic2[channel] = 0.0f;
}

void DeEsser::flushStates()
{
    // An exponential decay takes very long to reach exact zero; cutting off the tail keeps it out
    // of slow denormal floats and lets isQuiet become true.
    if (envelope < 1e-30f)
        envelope = 0.0f;
    if (! std::isfinite (smoothed) || std::abs (smoothed) < 1e-15f)
        smoothed = 0.0f;
    detector.flush();
    bell.flush();
}

} // namespace quorvane::space::engines
