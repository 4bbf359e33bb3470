#pragma once

#include <cmath>

namespace quorvane::space::engines
{
/** Exponential glide in double precision, advanced in blocks of samples. */
struct Glide
{
    double sampleRate = 48000.0;
    double base = 0.0; // per-sample factor
    double current = 0.0;
    double target = 0.0;
    int cachedBlock = 0;
    double cachedFactor = 1.0;

    void setTime (double newSampleRate, double milliseconds) noexcept
    {
        sampleRate = newSampleRate;
        base = (newSampleRate > 0.0 && milliseconds > 0.0) ? std::exp (-1.0 / (milliseconds * 0.001 * newSampleRate))
                                                           : 0.0;
        cachedBlock = 0;
        cachedFactor = 1.0;
    }

    /** Moves n samples toward the target and returns the new current value.
        It lands exactly on the target once no further progress is possible.
    */
    double advance (int n) noexcept
    {
        if (n <= 0 || current == target)
            return current;
        if (n != cachedBlock)
        {
            cachedBlock = n;
            cachedFactor = std::pow (base, n);
        }
        const double d = (current - target) * cachedFactor;
        const double next = std::fabs (d) < 1e-15 ? target : target + d;
        current = (next == current) ? target : next;
        return current;
    }

    void jumpToTarget() noexcept { current = target; }
};

} // namespace quorvane::space::engines
