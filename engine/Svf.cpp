/*
 * Designs the coefficients of a state-variable filter and looks after its two state values per
 * channel. Each design method turns the corner into g with prewarp and passes it with a damping k
 * and three output weights to setCoefficients. init stores the rate that prewarp uses but
 * recomputes no coefficients, so a design has to follow it.
 */
#include "engine/Svf.h"

#include "engine/Flush.h"
#include "engine/Silence.h"

#include <algorithm>
#include <cmath>

namespace quorvane::space::engines
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// Keeps 1 / Q at 1000 or less. With the limit as first argument, std::max also returns 0.001 for a
// NaN.
double limitedQ (double q) noexcept { return std::max (0.001, q); }
} // namespace

void Svf::init (double newSampleRate, int numChannels) noexcept
{
    sampleRate = usableSampleRate (newSampleRate);
    channels = std::clamp (numChannels, 1, maxChannels);
}

void Svf::flush() noexcept
{
    for (int c = 0; c < channels; ++c)
    {
        if (! std::isfinite (ic1[c]) || ! std::isfinite (ic2[c]))
        {
            ic1[c] = ic2[c] = 0.0f;
            continue;
        }
        ic1[c] = engines::flush (ic1[c]);
        ic2[c] = engines::flush (ic2[c]);
    }
}

void Svf::flushNonFinite() noexcept
{
    for (int c = 0; c < channels; ++c)
        if (! std::isfinite (ic1[c]) || ! std::isfinite (ic2[c]))
            ic1[c] = ic2[c] = 0.0f;
}

// Looks at all maxChannels, as clear does, not just those in use.
bool Svf::isSilent() const noexcept { return allZero (ic1, maxChannels) && allZero (ic2, maxChannels); }

void Svf::clear() noexcept
{
    for (int c = 0; c < maxChannels; ++c)
        ic1[c] = ic2[c] = 0.0f;
}

double Svf::prewarp (double frequency) const noexcept
{
    // A non-finite corner is designed at the lowest corner, like 0 Hz.
    const double f = std::isfinite (frequency) ? std::max (1.0, frequency) : 1.0;
    // The cap keeps the angle below pi / 2, where tan blows up: at 48000 Hz the corner stops at
    // 23520 Hz.
    return std::tan (pi * std::min (0.49 * sampleRate, f) / sampleRate);
}

void Svf::setCoefficients (double g, double k, double newM0, double newM1, double newM2) noexcept
{
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
    m0 = newM0;
    m1 = newM1;
    m2 = newM2;
}

void Svf::designSection (Kind kind, double frequency, double k) noexcept
{
    const double g = prewarp (frequency);
    if (kind == Kind::lowPass)
        setCoefficients (g, k, 0.0, 0.0, 1.0);
    else
        setCoefficients (g, k, 1.0, -k, -1.0);
}

void Svf::designButterworth (Kind kind, double frequency, double q) noexcept
{
    designSection (kind, frequency, 1.0 / q);
}

void Svf::designBandPass (double frequency, double q) noexcept
{
    const double k = 1.0 / limitedQ (q);
    setCoefficients (prewarp (frequency), k, 0.0, k, 0.0);
}

void Svf::design (int shape, double frequency, double q, double gainDb) noexcept
{
    // A is the square root of the linear gain: 12 dB gives 10^0.3, about 2, and the bell reaches A
    // * A, about 4, at its centre.
    const double A = std::pow (10.0, std::clamp (gainDb, -60.0, 60.0) / 40.0);
    const double g = prewarp (frequency);
    switch (shape)
    {
        case bell:
        {
            const double k = 1.0 / (A * limitedQ (q));
            setCoefficients (g, k, 1.0, k * (A * A - 1.0), 0.0);
            break;
        }
        case highPass:
        {
            const double k = 1.0 / limitedQ (q);
            setCoefficients (g, k, 1.0, -k, -1.0);
            break;
        }
        case lowPass: setCoefficients (g, 1.0 / limitedQ (q), 0.0, 0.0, 1.0); break;
        // An unknown shape passes the input through unchanged.
        default: setCoefficients (g, 1.0 / limitedQ (q), 1.0, 0.0, 0.0); break;
    }
}

} // namespace quorvane::space::engines
