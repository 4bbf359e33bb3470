/*
 * Mixes the device's inputs into the plug-in's inputs through a table of weights, one row per
 * plug-in input and one column per interface channel. Each weight in gains moves towards its value
 * in targets, so a change of choice crossfades the old and new channels. The choice arrives as one
 * atomic word, read once per block, and peaks leave through atomics. The other state is plain, so
 * reset and pick must not overlap.
 */
#include "appkit/InputRouter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quorvane::appkit::standalone_inputs_held
{
namespace
{
constexpr double rampSeconds = 0.02;

float approach (float value, float target, float step) noexcept
{
    return value < target ? std::min (value + step, target) : std::max (value - step, target);
}
} // namespace

using Router = StandaloneInputs::Router;

Router::Router()
{
    for (auto& p : peaks)
        p.store (0.0f);
    reset (~std::uint64_t { 0 }, 48000.0);
}

void Router::reset (std::uint64_t activeMask, double sampleRate) noexcept
{
    // The device passes buffers for its active channels only, packed together, so a channel's
    // buffer index is the number of active channels below it. Mask 0b1010 gives channel 1 index 0
    // and channel 3 index 1; the others get -1.
    std::int32_t below = 0;
    for (int k = 0; k < maxChannels; ++k)
        channelIndex[(size_t)k] = ((activeMask >> k) & 1u) != 0 ? below++ : -1;

    for (auto& p : peaks)
        p.store (0.0f);

    rate = std::max (sampleRate, 1.0);
    rampStep = (float)(1.0 / (rate * rampSeconds));

    aimAt (wanted());
    gains = targets;
    rampLeft = 0;
}

void Router::aimAt (const InputSelection& s) noexcept
{
    applied = s;
    for (auto& row : targets)
        row.fill (0.0f);

    // Adding rather than assigning lets a sum of one channel with itself reach 0.5 + 0.5 = 1.
    const auto set = [this] (int row, std::int32_t channel, float weight) {
        if (channel >= 0 && channel < maxChannels)
            targets[(size_t)row][(size_t)channel] += weight;
    };

    for (int row = 0; row < rowCount; ++row)
    {
        if (s.kind == InputSelection::summed)
        {
            set (row, s.first, 0.5f);
            set (row, s.second, 0.5f);
        }
        else if (s.kind == InputSelection::single)
            set (row, s.first, 1.0f);
    }
    // Row 2 keeps its zero targets here, so a pair leaves the further plug-in inputs silent.
    if (s.kind == InputSelection::pair)
    {
        set (0, s.first, 1.0f);
        set (1, s.second, 1.0f);
    }

    // At 48000 Hz this is 960 + 2 samples: a weight moves by 1/960 per sample, and the two spare
    // samples absorb rounding in the repeated float additions.
    rampLeft = (std::int32_t) (rate * rampSeconds) + 2;
}

float Router::takePeak (int channel) noexcept
{
    if (channel < 0 || channel >= maxChannels)
        return 0.0f;
    return peaks[(size_t)channel].exchange (0.0f);
}

const float* Router::inputOf (int channel, const float* const* deviceInputs, int deviceInputCount) const noexcept
{
    const auto index = channelIndex[(size_t)channel];
    if (deviceInputs == nullptr || index < 0 || index >= deviceInputCount)
        return nullptr;
    return deviceInputs[index];
}

void Router::raisePeaks (const float* const* deviceInputs, int deviceInputCount, int n) noexcept
{
    for (int k = 0; k < maxChannels; ++k)
    {
        const float* in = inputOf (k, deviceInputs, deviceInputCount);
        if (in == nullptr)
            continue;

        float peak = 0.0f;
        for (int i = 0; i < n; ++i)
            peak = std::max (peak, std::abs (in[i]));

        // takePeak may set the value to zero between the load and the exchange. A failed exchange
        // reloads seen, so the loop compares again with the current value.
        auto& held = peaks[(size_t)k];
        float seen = held.load();
        while (peak > seen && ! held.compare_exchange_weak (seen, peak))
        {}
    }
}

void Router::renderRow (int row, float* destination, const float* const* deviceInputs, int deviceInputCount,
                        int n) noexcept
{
    auto& g = gains[(size_t)row];
    const auto& t = targets[(size_t)row];

    if (destination == nullptr)
    {
        // Without a buffer the weights still advance by n steps, which keeps this row in time with
        // the others.
        const float stride = rampStep * (float)n;
        for (int k = 0; k < maxChannels; ++k)
            g[(size_t)k] = approach (g[(size_t)k], t[(size_t)k], stride);
        return;
    }

    std::memset (destination, 0, sizeof (float) * (size_t)n);
    for (int k = 0; k < maxChannels; ++k)
    {
        float weight = g[(size_t)k];
        const float target = t[(size_t)k];
        if (weight <= 0.0f && target <= 0.0f)
            continue;

        const float* in = inputOf (k, deviceInputs, deviceInputCount);
        if (weight == target)
        {
            if (in != nullptr)
                for (int i = 0; i < n; ++i)
                    destination[i] += weight * in[i];
            continue;
        }

        for (int i = 0; i < n; ++i)
        {
            weight = approach (weight, target, rampStep);
            if (in != nullptr)
                destination[i] += weight * in[i];
        }
        g[(size_t)k] = weight;
    }
}

void Router::pick (const float* const* deviceInputs, int deviceInputCount, float* const* pluginInputs,
                   int pluginInputCount, int n) noexcept
{
    if (n <= 0)
        return;

    raisePeaks (deviceInputs, deviceInputCount, n);

    const auto want = wanted();
    // An unchanged choice must not restart the countdown. A single input does not use second, so a
    // difference there is ignored.
    if (want.kind != applied.kind || want.first != applied.first ||
        (want.kind != InputSelection::single && want.second != applied.second))
        aimAt (want);

    const auto input = [&] (int i) {
        return pluginInputs != nullptr && i < pluginInputCount ? pluginInputs[i] : nullptr;
    };

    int furtherRow = -1; // the plug-in input that row 2 writes
    for (int i = 2; i < pluginInputCount && furtherRow < 0; ++i)
        if (input (i) != nullptr)
            furtherRow = i;

    renderRow (0, input (0), deviceInputs, deviceInputCount, n);
    renderRow (1, input (1), deviceInputs, deviceInputCount, n);
    renderRow (2, furtherRow >= 0 ? input (furtherRow) : nullptr, deviceInputs, deviceInputCount, n);

    // Row 2 is rendered once and then copied, since rendering it again would advance its weights
    // twice in one block.
    for (int i = furtherRow + 1; furtherRow >= 0 && i < pluginInputCount; ++i)
        if (input (i) != nullptr)
            std::memcpy (input (i), input (furtherRow), sizeof (float) * (size_t)n);

    // When the countdown ends, the gains land exactly on the targets, which lets renderRow take
    // its constant-weight path.
    rampLeft = std::max (rampLeft - n, 0);
    if (rampLeft == 0)
        gains = targets;
}

} // namespace quorvane::appkit::standalone_inputs_held
