#pragma once

#include <cmath>

namespace quorvane::space::engines
{
/** Feedback states this small become zero, which keeps denormal numbers
    out of the loops.
*/
constexpr double flushThreshold = 1e-15;

inline float flush (float x) noexcept
{
    return static_cast<double> (std::fabs (x)) < flushThreshold ? 0.0f : x;
}

inline double flush (double x) noexcept
{
    return std::fabs (x) < flushThreshold ? 0.0 : x;
}

/** A sample rate the engine can work with: anything that is not a positive
    finite number becomes 48000.
*/
inline double usableSampleRate (double sampleRate) noexcept
{
    return (std::isfinite (sampleRate) && sampleRate > 0.0) ? sampleRate : 48000.0;
}

} // namespace quorvane::space::engines
