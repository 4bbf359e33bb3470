#pragma once

#include "engine/Crossfade.h"
#include "engine/DelayLine.h"

#include <utility>

namespace quorvane::space::engines
{
/** The pre-delay: a line read a whole number of samples back, whose read
    position changes by a crossfade from the old position to the new one.

    A read position that jumps splices the input, which splashes through a
    reverb; one that moves sweeps the pitch. A crossfade reads two fixed
    positions. A change that comes while one runs waits for its end, and the
    next crossfade then starts toward the latest position asked for; a
    change back to where the running one came from turns it round. So two
    positions are read at most, and the latest arrives at most two
    crossfades after it was asked for.
*/
struct PredelayLine
{
    DelayLine line;
    int position = 1; // the position read; while a crossfade runs, the one it leaves
    int incoming = 1; // the position a running crossfade fades to
    int target = 1;   // the latest position asked for
    Crossfade fade;

    /** Room for delays up to longestDelay samples, and the crossfade's
        length. Allocates, and clears the line. */
    void prepare (int longestDelay, double sampleRate, double fadeMilliseconds)
    {
        line.resize (longestDelay);
        fade.setTime (sampleRate, fadeMilliseconds);
        position = incoming = target;
    }

    /** Zeros in the line, and the latest position taken at once. */
    void clear() noexcept
    {
        line.clear();
        fade.stop();
        position = incoming = target;
    }

    /** A new position (at least 1): at once when `immediate`, otherwise by
        a crossfade. */
    void setDelay (int samples, bool immediate) noexcept
    {
        target = samples;
        if (immediate)
        {
            fade.stop();
            position = incoming = samples;
            return;
        }
        if (! fade.started())
        {
            // Nothing of a crossfade has been heard yet: it may aim anywhere.
            incoming = samples;
            if (samples == position)
                fade.stop();
            else if (! fade.running)
                fade.start();
            return;
        }
        if (samples == position)
        {
            std::swap (position, incoming);
            fade.turnRound();
        }
    }

    /** One sample: the line's output, then x written. */
    float process (float x) noexcept
    {
        float y = line.read (position);
        if (fade.running)
        {
            const float next = line.read (incoming);
            const float w = fade.next();
            if (fade.running)
                y += (next - y) * w;
            else
            {
                y = next;
                arrive();
            }
        }
        line.push (x);
        return y;
    }

    /** Stands in for n samples of silence into a line of zeros: the line
        rests, the crossfades move on. */
    void skip (int n) noexcept
    {
        for (int left = n; left > 0 && fade.running;)
        {
            left = fade.skip (left);
            if (! fade.running)
                arrive();
        }
    }

    bool fading() const noexcept { return fade.running; }

private:
    void arrive() noexcept
    {
        position = incoming;
        if (target != position)
        {
            incoming = target;
            fade.start();
        }
    }
};

} // namespace quorvane::space::engines
