#pragma once

#include <cmath>

namespace quorvane::space::engines
{
/** Pole e^(-1/(fs t)) of a one-pole smoother with time constant `milliseconds`;
    0 for a time or rate that is not a positive finite number, and never 1.
*/
inline float timeCoefficient (double sampleRate, double milliseconds) noexcept
{
    const double t = milliseconds * 0.001;
    if (! (std::isfinite (t) && t > 0.0) || ! (std::isfinite (sampleRate) && sampleRate > 0.0))
        return 0.0f;
    const float c = static_cast<float> (std::exp (-1.0 / (sampleRate * t)));
    if (c < 1e-15f)
        return 0.0f;
    if (c >= 1.0f)
        return 0.99999994f;
    return c;
}

} // namespace quorvane::space::engines
