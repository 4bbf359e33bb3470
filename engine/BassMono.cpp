#include "engine/BassMono.h"

#include "engine/Flush.h"

#include <algorithm>
#include <cmath>

namespace quorvane::space::engines
{
namespace
{
constexpr double rampSeconds = 0.02;
constexpr double cornerGlideMs = 30.0;
} // namespace

BassMono::BassMono()
{
    u.jumpTo (1.0f);
    f.jumpTo (1.0f);
}

void BassMono::prepare (double newSampleRate)
{
    sampleRate = usableSampleRate (newSampleRate);
    immediate = true;
    // No corner can be -1, so the next redesignIfMoved designs for the new rate even when the
    // frequency is unchanged.
    designedCorner = -1.0f;
    crossover.init (sampleRate, 1);

    const int steps = (int)std::floor (rampSeconds * sampleRate);
    u.setSteps (steps);
    f.setSteps (steps);
    corner.setTime (sampleRate, cornerGlideMs);

    // Applied again because the upper limit follows the sample rate: at 44100 it is 19845 Hz.
    setCorner (cornerHz);
    reset();
    prepared = true;
}

void BassMono::setCorner (float hz)
{
    if (! std::isfinite (hz))
        return;

    cornerHz = std::clamp (hz, 20.0f, (float)std::max (20.0, 0.45 * sampleRate));
    corner.target = cornerHz;
    if (immediate)
    {
        corner.current = cornerHz;
        redesignIfMoved();
    }
}

void BassMono::setTarget (float x)
{
    if (! std::isfinite (x))
        return;

    const float lowTarget = std::clamp (x, 0.0f, 1.0f);
    // Low plus high at full gain is an all-pass, which still turns the side's phase, so off has to
    // fade to the raw side. At 0.5 the filters stay in and the low band is halved.
    const float bypassTarget = x >= 1.0f ? 1.0f : 0.0f;
    if (immediate)
    {
        u.jumpTo (lowTarget);
        f.jumpTo (bypassTarget);
    }
    else
    {
        u.setTarget (lowTarget);
        f.setTarget (bypassTarget);
    }
}

void BassMono::reset()
{
    u.finish();
    f.finish();
    corner.current = corner.target;
    redesignIfMoved();
    crossover.clear();
    flushCounter = 0;
    statesCleared = false;
    immediate = true;
}

bool BassMono::process (float* const* pair, int channels, int n)
{
    if (! prepared || channels < 0 || channels > 2)
        return false;

    immediate = false;
    if (channels != 2 || isSettledOff())
    {
        if (channels == 2)
            clearStatesOnce();
        advance (n);
        return true;
    }

    float* left = pair[0];
    float* right = pair[1];
    for (int i = 0; i < n; ++i)
    {
        // The fade to bypass can end inside a block; the remaining n - i samples then pass
        // untouched while time still moves on.
        if (isSettledOff())
        {
            clearStatesOnce();
            advance (n - i);
            return true;
        }

        const float low = u.next();
        const float bypassed = f.next();
        const float side = (left[i] - right[i]) * 0.5f;
        const float mid = (left[i] + right[i]) * 0.5f;

        const float shaped =
            (crossover.high (0, side) + low * crossover.low (0, side)) * (1.0f - bypassed) + bypassed * side;

        // Left plus right stays twice mid whatever shaped is. Left 1 and right 0.5 give mid 0.75
        // and side 0.25; with shaped at 0, both become 0.75.
        left[i] = mid + shaped;
        right[i] = mid - shaped;
        statesCleared = false;
        stepFlushCounter();
    }

    for (auto* filter : { &crossover.lowPassA, &crossover.lowPassB, &crossover.highPassA, &crossover.highPassB })
        filter->flushNonFinite();
    return true;
}

void BassMono::advance (int n)
{
    if (n <= 0)
        return;

    u.skip (n);
    f.skip (n);
    flushCounter += n;
    // Whole steps are taken and the rest is kept: a counter of 20 and 150 skipped samples make
    // 170, which is two steps and 42 left over.
    while (flushCounter >= flushInterval)
    {
        flushCounter -= flushInterval;
        corner.advance (flushInterval);
        redesignIfMoved();
    }
}

void BassMono::redesignIfMoved()
{
    const auto glided = (float)corner.current;
    if (glided != designedCorner)
    {
        designedCorner = glided;
        crossover.design (glided);
    }
}

void BassMono::clearStatesOnce()
{
    // One clear is enough per stay in bypass; each filtered sample lowers the flag again. Without
    // it, switching back on would start from old filter states.
    if (! statesCleared)
    {
        crossover.clear();
        statesCleared = true;
    }
}

void BassMono::stepFlushCounter()
{
    if (++flushCounter < flushInterval)
        return;

    flushCounter = 0;
    crossover.flush();
    corner.advance (flushInterval);
    redesignIfMoved();
}

} // namespace quorvane::space::engines
