#pragma once

#include "engine/Flush.h"

#include <cmath>
#include <complex>

namespace quorvane::space::engines
{
/** Coefficients of H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2).
    A new biquad passes its input.
*/
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    /** H(e^jw), w in radians per sample. */
    std::complex<double> response (double omega) const noexcept;
    /** |H(e^jw)|, w in radians per sample. */
    double magnitude (double omega) const noexcept { return std::abs (response (omega)); }
};

/** First-order low-pass whose response matches the analog one-pole at DC,
    at the cutoff and at Nyquist. The cutoff is limited to 0.495 fs.
*/
Biquad matchedLowPass1 (double cutoff, double sampleRate) noexcept;

/** Second-order low-pass with the analog poles (impulse invariant) and a
    numerator matched to the analog magnitude at DC and at Nyquist.
*/
Biquad matchedLowPass2 (double cutoff, double sampleRate, double q) noexcept;

/** A biquad run in float arithmetic with two float states. */
struct BiquadSection
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;

    void setCoefficients (const Biquad& c) noexcept
    {
        b0 = static_cast<float> (c.b0);
        b1 = static_cast<float> (c.b1);
        b2 = static_cast<float> (c.b2);
        a1 = static_cast<float> (c.a1);
        a2 = static_cast<float> (c.a2);
    }

    void clear() noexcept { s1 = s2 = 0.0f; }

    float tick (float x) noexcept
    {
        const float y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        if (belowFlushThreshold (s1) && belowFlushThreshold (s2))
            s1 = s2 = 0.0f;
        return y;
    }
};

} // namespace quorvane::space::engines
