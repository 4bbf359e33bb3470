#pragma once

#include "engine/Flush.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace quorvane::space::engines
{
/** Crossfades between four differently filtered versions of one signal so
    that a slope change is click-free. Index 0..3 stands for 0, 6, 12 and
    24 dB/oct; the caller chooses what each index's candidate is.
*/
struct SlopeFader
{
    std::array<float, 4> weights { 1.0f, 0.0f, 0.0f, 0.0f };
    float coefficient = 0.0f;
    int index = 0;
    bool settled = true;

    static int indexForSlope (int slopeDb) noexcept
    {
        switch (slopeDb)
        {
            case 6: return 1;
            case 12: return 2;
            case 24: return 3;
            default: return 0;
        }
    }

    /** A 3 ms glide; the weights start one-hot at the current index. */
    void prepare (double sampleRate) noexcept
    {
        coefficient = static_cast<float> (1.0 - std::exp (-1.0 / (0.003 * usableSampleRate (sampleRate))));
        settle();
    }

    void prepare (double sampleRate, int startIndex) noexcept
    {
        index = startIndex & 3;
        prepare (sampleRate);
    }

    void select (int slopeDb, bool immediate) noexcept
    {
        const int newIndex = indexForSlope (slopeDb);
        if (newIndex == index && ! immediate)
            return;
        index = newIndex;
        if (immediate)
            settle();
        else
            settled = false;
    }

    float mix (const std::array<float, 4>& candidates) noexcept
    {
        if (settled)
            return candidates[static_cast<std::size_t> (index)];

        float out = 0.0f;
        bool arrived = true;
        for (int k = 0; k < 4; ++k)
        {
            auto& w = weights[static_cast<std::size_t> (k)];
            const float t = (k == index) ? 1.0f : 0.0f;
            w += (t - w) * coefficient;
            if (w != 0.0f)
                out += w * candidates[static_cast<std::size_t> (k)];
            if (std::fabs (t - w) > 1e-4f)
                arrived = false;
        }
        if (arrived)
            settle();
        return out;
    }

    /** Weights one-hot at the current index. */
    void settle() noexcept
    {
        weights = { 0.0f, 0.0f, 0.0f, 0.0f };
        weights[static_cast<std::size_t> (index)] = 1.0f;
        settled = true;
    }
};

} // namespace quorvane::space::engines
