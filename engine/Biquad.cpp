/*
 * Evaluates a biquad's response and designs two low-passes in double precision. Each design places
 * the poles first and then fits b0 and b1, whose sum equals the sum of the denominator's
 * coefficients, so the gain at DC is 1.
 */
#include "engine/Biquad.h"

#include <algorithm>

namespace quorvane::space::engines
{
namespace
{
constexpr double pi = 3.14159265358979323846;
}

std::complex<double> Biquad::response (double omega) const noexcept
{
    const std::complex<double> z1 = std::polar (1.0, -omega);
    const std::complex<double> z2 = z1 * z1;
    return (b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2);
}

Biquad matchedLowPass1 (double cutoff, double sampleRate) noexcept
{
    const double fs = sampleRate;
    const double c = std::min (cutoff, 0.495 * fs);
    const double ratio = fs / (2.0 * c);
    // The analog one-pole's gain at Nyquist: a cutoff of fs / 4 makes ratio 2 and n about 0.447.
    const double n = 1.0 / std::sqrt (1.0 + ratio * ratio);
    const double co = std::cos (2.0 * pi * c / fs);
    const double h = (co + 1.0) / 2.0;
    const double l = n * n * (1.0 - co) / 2.0;
    const double m = 2.0 * (l - h) + co;
    const double o = l + h - 0.5;
    const double t = std::sqrt (std::max (0.0, m * m - 4.0 * o * o));
    // A divisor near zero or below gives u = 0, which leaves no pole.
    const double u = (t - m > 1e-12) ? 2.0 * o / (t - m) : 0.0;

    Biquad b;
    b.b0 = ((u + 1.0) * n + 1.0 - u) / 2.0;
    b.b1 = (1.0 - u - (u + 1.0) * n) / 2.0;
    b.b2 = 0.0;
    b.a1 = -u;
    b.a2 = 0.0;
    return b;
}

Biquad matchedLowPass2 (double cutoff, double sampleRate, double q) noexcept
{
    const double w = 2.0 * pi * cutoff / sampleRate;
    const double z = 1.0 / (2.0 * q);
    const double decay = std::exp (-z * w);
    const double a1 =
        -2.0 * decay * (z <= 1.0 ? std::cos (std::sqrt (1.0 - z * z) * w) : std::cosh (std::sqrt (z * z - 1.0) * w));
    const double a2 = std::exp (-2.0 * z * w);

    const double s = std::sin (w / 2.0);
    const double p = s * s;
    const double h = 1.0 + a1 + a2;
    const double gq = 1.0 - a1 + a2;
    const double B =
        ((4.0 * p * (1.0 - p) * (-4.0 * a2) + gq * gq * p + h * h * (1.0 - p)) * q * q - h * h * (1.0 - p)) / p;
    // B is chosen to make the gain at the cutoff q. Where it comes out negative, r becomes 0
    // instead of NaN, and b0 and b1 are h / 2 each.
    const double r = std::sqrt (std::max (0.0, B));

    Biquad b;
    b.b0 = (r + h) / 2.0;
    b.b1 = h - b.b0;
    b.b2 = 0.0;
    b.a1 = a1;
    b.a2 = a2;
    return b;
}

} // namespace quorvane::space::engines
