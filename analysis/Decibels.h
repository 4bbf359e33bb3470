#pragma once

// Levels in dB for what the editor draws at every refresh: 10 log10 of a
// power to within a few units in the last place of a double, inline and
// without branches, so that a loop over a curve's points runs several at
// once instead of calling the library's logarithm for each.

#include <cstdint>
#include <cstring>

namespace reverb
{
/** ln x for a finite x above zero that is a normal number. */
inline double naturalLog (double x) noexcept
{
    // x = 2^k m with m in [sqrt(1/2), sqrt(2)), where the series of ln m
    // below converges fastest: shifting the bits by sqrt(1/2)'s moves the
    // exponent's step to that mantissa. The exponent is read from the upper
    // half in 32-bit steps, and only its low bits reach the mantissa's
    // correction, so that all of it runs on several values at once.
    constexpr std::uint32_t rootHalfHigh = 0x3fe6a09eu;
    std::uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    const auto k = (std::int32_t) ((std::uint32_t) (bits >> 32) - rootHalfHigh) >> 20;
    const std::uint64_t mantissaBits = bits - ((std::uint64_t) (std::uint32_t)k << 52);
    double m;
    std::memcpy (&m, &mantissaBits, sizeof m);

    // ln m = 2 atanh s = 2 (s + s^3/3 + s^5/5 + ...) with s = (m - 1) / (m + 1),
    // |s| < 0.172: the terms up to s^17 leave less than a unit in the last place.
    const double f = m - 1.0;
    const double s = f / (2.0 + f);
    const double z = s * s;
    const double series =
        1.0 +
        z * (1.0 / 3.0 +
             z * (1.0 / 5.0 +
                  z * (1.0 / 7.0 +
                       z * (1.0 / 9.0 +
                            z * (1.0 / 11.0 + z * (1.0 / 13.0 + z * (1.0 / 15.0 + z * (1.0 / 17.0))))))));
    // ln 2 in two parts: k times the first is exact.
    constexpr double ln2High = 6.93147180369123816490e-01, ln2Low = 1.90821492927058770002e-10;
    const auto kd = (double)k;
    return kd * ln2High + (kd * ln2Low + 2.0 * s * series);
}

/** 10 log10 of a power: a finite, normal power above zero. */
inline double powerDb (double power) noexcept
{
    constexpr double dbPerNeper = 4.3429448190325182765; // 10 / ln 10
    return naturalLog (power) * dbPerNeper;
}

} // namespace reverb
