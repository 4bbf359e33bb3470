#pragma once

#include <algorithm>
#include <cmath>

namespace quorvane::space::engines
{
/** A crossfade from one source to another over a fixed number of samples.

    The incoming source's weight follows 3u^2 - 2u^3 of the way u through
    it: it leaves 0 and arrives at 1 without a kink, which a straight line
    has at both ends (on a steady tone a kink is heard as a tick). The curve
    is symmetric, so a crossfade can turn round where it stands.
*/
struct Crossfade
{
    int length = 1;    // samples
    float step = 1.0f; // 1 / length
    int done = 0;      // samples of the running crossfade so far
    bool running = false;

    void setTime (double sampleRate, double milliseconds) noexcept
    {
        length = std::max (1, static_cast<int> (std::round (milliseconds * 0.001 * sampleRate)));
        step = 1.0f / static_cast<float> (length);
        stop();
    }

    void start() noexcept
    {
        running = true;
        done = 0;
    }

    void stop() noexcept
    {
        running = false;
        done = 0;
    }

    /** True once a sample of the running crossfade has been heard. */
    bool started() const noexcept { return running && done > 0; }

    /** The incoming source's weight for the next sample. The last sample's
        is exactly 1, and the crossfade stops there.
    */
    float next() noexcept
    {
        if (++done >= length)
        {
            stop();
            return 1.0f;
        }
        const float u = step * static_cast<float> (done);
        return u * u * (3.0f - 2.0f * u);
    }

    /** The outgoing source becomes the incoming one, at the weight reached. */
    void turnRound() noexcept { done = length - done; }

    /** Moves on by up to n samples without weights, stopping at the end;
        returns the samples left after the end.
    */
    int skip (int n) noexcept
    {
        const int taken = std::min (n, length - done);
        done += taken;
        if (done >= length)
            stop();
        return n - taken;
    }
};

} // namespace quorvane::space::engines
