#pragma once

#include "engine/Flush.h"

#include <algorithm>
#include <cstdint>

namespace quorvane::space::engines
{
inline std::uint32_t xorshift32 (std::uint32_t s) noexcept
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

/** Smooth random modulator: smootherstep segments between random targets in
    [-1, 1), each segment lasting minSeconds plus a random part of
    rangeSeconds. No periodicity; the same seed gives the same sequence.
*/
struct RandomLfo
{
    std::uint32_t state = 0;
    std::uint32_t seed = 0;
    double sampleRate = 48000.0;
    double from = 0.0;
    double to = 0.0;
    double minSeconds = 1.0;
    double rangeSeconds = 1.0;
    int length = 1;
    int position = 1;
    double step = 1.0; // 1 / length: a product per sample in place of a division

    void setup (std::uint32_t newSeed, double newSampleRate, double newMinSeconds, double newRangeSeconds) noexcept
    {
        seed = newSeed;
        sampleRate = usableSampleRate (newSampleRate);
        minSeconds = newMinSeconds;
        rangeSeconds = newRangeSeconds;
        restart();
    }

    void restart() noexcept
    {
        state = seed;
        from = to = 0.0;
        length = position = 1;
        step = 1.0;
    }

    double next() noexcept
    {
        if (position >= length)
            startSegment();
        const double x = static_cast<double> (position) * step;
        position += 1;
        return from + (to - from) * (x * x * x * (x * (x * 6.0 - 15.0) + 10.0));
    }

    /** Moves on as n calls of `next` would, without computing the values. */
    void skip (int n) noexcept
    {
        while (n > 0)
        {
            if (position >= length)
                startSegment();
            const int stride = std::min (n, length - position);
            position += stride;
            n -= stride;
        }
    }

    /** Draws the next target and length; position restarts at 0. */
    void startSegment() noexcept
    {
        from = to;
        std::uint32_t s = xorshift32 (state);
        to = s * unit * 2.0 - 1.0;
        s = xorshift32 (s);
        state = s;
        // At least one sample per segment, and no float-to-int overflow.
        const double samples = (s * unit * rangeSeconds + minSeconds) * sampleRate;
        length = (samples >= 1.0) ? static_cast<int> (std::min (samples, 2147483647.0)) : 1;
        step = 1.0 / length;
        position = 0;
    }

private:
    static constexpr double unit = 1.0 / 4294967296.0; // 2^-32
};

/** N random modulators that tick together. The per-sample arithmetic is laid
    out as arrays so that the compiler can run it on vector registers; each
    modulator gives exactly the values a lone RandomLfo with its settings gives.
*/
template <int N>
struct RandomLfoBank
{
    RandomLfo lfo[N]; // seeds, segment bookkeeping and targets
    double from[N] = {};
    double delta[N] = {};    // to - from
    double position[N] = {}; // whole numbers, exact in double
    double length[N] = {};
    double step[N] = {};
    double untilSegmentEnd = 0.0; // calls until the first modulator needs a new segment

    void restart() noexcept
    {
        for (int k = 0; k < N; ++k)
        {
            lfo[k].restart();
            mirror (k);
        }
        untilSegmentEnd = 0.0;
    }

    /** Every modulator's next value, written to out. */
    void next (double* out) noexcept
    {
        if (untilSegmentEnd <= 0.0)
            startSegments();
        untilSegmentEnd -= 1.0;

        for (int k = 0; k < N; ++k)
        {
            const double x = position[k] * step[k];
            position[k] += 1.0;
            out[k] = from[k] + delta[k] * (x * x * x * (x * (x * 6.0 - 15.0) + 10.0));
        }
    }

    /** Moves on as n calls of `next` would, without computing the values. */
    void skip (int n) noexcept
    {
        double left = n;
        while (left > 0.0)
        {
            if (untilSegmentEnd <= 0.0)
                startSegments();
            const double run = std::min (left, untilSegmentEnd);
            for (int k = 0; k < N; ++k)
                position[k] += run;
            untilSegmentEnd -= run;
            left -= run;
        }
    }

    void startSegments() noexcept
    {
        untilSegmentEnd = 2147483647.0;
        for (int k = 0; k < N; ++k)
        {
            if (position[k] >= length[k])
            {
                lfo[k].startSegment();
                mirror (k);
            }
            untilSegmentEnd = std::min (untilSegmentEnd, length[k] - position[k]);
        }
    }

private:
    void mirror (int k) noexcept
    {
        from[k] = lfo[k].from;
        delta[k] = lfo[k].to - lfo[k].from;
        position[k] = lfo[k].position;
        length[k] = lfo[k].length;
        step[k] = lfo[k].step;
    }
};

} // namespace quorvane::space::engines
