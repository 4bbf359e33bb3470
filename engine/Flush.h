#pragma once

#include <cmath>

namespace quorvane::space::engines
{
/** Feedback states this small become zero, which keeps denormal numbers
    out of the loops.
*/
constexpr double flushThreshold = 1e-15;

/** The smallest float above flushThreshold: for a float x, |x| < it exactly
    when |x| < flushThreshold, so the test needs no conversion to double.
*/
constexpr float flushThresholdFloat = 1e-15f;
static_assert (static_cast<double> (flushThresholdFloat) > flushThreshold &&
                   static_cast<double> (0x1.203af8p-50f) < flushThreshold && 0x1.203af8p-50f < flushThresholdFloat &&
                   0x1.203afap-50f == flushThresholdFloat,
               "flushThresholdFloat must be the float just above flushThreshold");

/** Filter states that cannot flush themselves sample by sample are flushed
    once every this many samples; the coefficient and corner glides that go
    with them step there too.
*/
constexpr int flushInterval = 64;

inline bool belowFlushThreshold (float x) noexcept { return std::fabs (x) < flushThresholdFloat; }

inline float flush (float x) noexcept { return belowFlushThreshold (x) ? 0.0f : x; }

inline double flush (double x) noexcept { return std::fabs (x) < flushThreshold ? 0.0 : x; }

/** A sample rate the engine can work with: anything that is not a positive
    finite number becomes 48000.
*/
inline double usableSampleRate (double sampleRate) noexcept
{
    return (std::isfinite (sampleRate) && sampleRate > 0.0) ? sampleRate : 48000.0;
}

} // namespace quorvane::space::engines
