#pragma once

#include "engine/Crossover.h"
#include "engine/Glide.h"
#include "engine/Ramp.h"

namespace quorvane::space::engines
{
/** Removes the side (stereo) content of a pair below a corner frequency.

    Switching on or off crossfades over 20 ms; the corner glides with a 30 ms
    time constant in steps of one flush interval. Settled off, the pair
    passes untouched.
*/
class BassMono
{
public:
    BassMono();

    /** A rate that is not a positive finite number is taken as 48000. */
    void prepare (double sampleRate);

    /** The corner, limited to [20, max (20, 0.45 x sample rate)] Hz. */
    void setCorner (float hz);

    /** Gain of the side's low band: 0 = bass mono fully on, 1 = off. */
    void setTarget (float x);

    void reset();

    /** In place on n samples of a stereo pair; false when not prepared or
        channels is outside 0..2. Other than 2 channels only advances time. */
    bool process (float* const* pair, int channels, int n);

    /** Moves ramps and the corner glide on by n samples without filtering. */
    void advance (int n);

    float lowGain() const noexcept { return u.current; }
    float lowGainTarget() const noexcept { return u.target; }
    float bypass() const noexcept { return f.current; }
    float glidedCorner() const noexcept { return (float)corner.current; }
    bool isSettledOff() const noexcept { return f.stepsLeft == 0 && f.current == 1.0f; }
    /** True when the crossover holds only zeros: a silent pair then stays silent. */
    bool isQuiet() const noexcept { return crossover.isSilent(); }

private:
    void redesignIfMoved();
    void clearStatesOnce();
    void stepFlushCounter();

    double sampleRate = 48000.0;
    bool prepared = false;
    bool immediate = true;

    float cornerHz = 120.0f;
    Glide corner;
    float designedCorner = -1.0f;
    Crossover crossover;

    Ramp u; // gain of the side's low band
    Ramp f; // 1 = stage bypassed, 0 = fully applied

    bool statesCleared = false;
    int flushCounter = 0;
};

} // namespace quorvane::space::engines
