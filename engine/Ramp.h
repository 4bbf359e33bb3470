#pragma once

#include <algorithm>
#include <cmath>

namespace quorvane::space::engines
{
/** Linear ramp over a fixed number of steps; the last step lands exactly on
    the target.
*/
struct Ramp
{
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    int stepsLeft = 0;
    int steps = 0;

    void setSteps (int numSteps) noexcept { steps = std::max (0, numSteps); }

    void setTarget (float x) noexcept
    {
        // A non-finite target would poison every later step.
        if (! std::isfinite (x))
            return;
        const float difference = std::fabs (x - target);
        if (difference <= 1.1754944e-38f || difference <= std::max (std::fabs (target), std::fabs (x)) * 1.1920929e-7f)
            return;
        target = x;
        if (steps > 0)
        {
            stepsLeft = steps;
            step = (x - current) / static_cast<float> (steps);
        }
        else
        {
            current = x;
            stepsLeft = 0;
        }
    }

    float next() noexcept
    {
        if (stepsLeft > 0)
        {
            --stepsLeft;
            current = (stepsLeft == 0) ? target : current + step;
        }
        return current;
    }

    /** n calls of `next`, stopping early once the target is reached. */
    void skip (int n) noexcept
    {
        for (int i = 0; i < n && stepsLeft > 0; ++i)
            next();
    }

    /** Ends the ramp at its target. */
    void finish() noexcept
    {
        current = target;
        stepsLeft = 0;
    }

    /** Sets both current value and target at once; non-finite x is ignored. */
    void jumpTo (float x) noexcept
    {
        if (! std::isfinite (x))
            return;
        current = target = x;
        stepsLeft = 0;
    }
};

} // namespace quorvane::space::engines
