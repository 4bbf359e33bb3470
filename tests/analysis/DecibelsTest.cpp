// The inline level in dB against the library's: every power the graph can
// show, from silence (1e-20) up to past the analysers' ceiling (1e12 times
// the display slope's largest factor), and every ratio of two bands that the
// balance strip takes (1e-30 to 1e12 each), must give the same level to far
// within what moves a drawn point or a bar's colour. 1e-12 dB is under
// 1e-10 pixel on the tallest graph (96 dB over at most 2000 pixels).

#include "analysis/Decibels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

namespace
{
double libraryDb (double power) { return 10.0 * std::log10 (power); }

double nextUp (double x) { return std::nextafter (x, 1e300); }
double nextDown (double x) { return std::nextafter (x, 0.0); }
} // namespace

TEST (Decibels, PowerDbIsTheLibrarysLevel)
{
    constexpr double tolerance = 1e-12;
    // Where the mantissa's range turns (sqrt(1/2) times powers of two), at
    // powers of two and ten, at the ends of the range.
    const double rootHalf = std::sqrt (0.5);
    for (const double x : { 1e-20, 1e-11, 1e-6, 0.5, 1.0, 2.0, 10.0, 1e12, 1e14, rootHalf, nextUp (rootHalf),
                            nextDown (rootHalf), std::ldexp (rootHalf, -60), std::ldexp (rootHalf, 40), nextUp (1.0),
                            nextDown (1.0), std::sqrt (2.0), nextDown (std::sqrt (2.0)) })
        EXPECT_NEAR (reverb::powerDb (x), libraryDb (x), tolerance) << x;

    // Every step of 1/1000 of a decade and random mantissas across the range.
    for (int i = -42000; i <= 42000; ++i)
    {
        const double x = std::pow (10.0, i / 1000.0);
        ASSERT_NEAR (reverb::powerDb (x), libraryDb (x), tolerance) << x;
    }
    std::mt19937_64 random (5);
    std::uniform_real_distribution<double> exponent (-42.0, 42.0);
    for (int i = 0; i < 100000; ++i)
    {
        const double x = std::pow (10.0, exponent (random));
        ASSERT_NEAR (reverb::powerDb (x), libraryDb (x), tolerance) << x;
    }
}

TEST (Decibels, NaturalLogHoldsAcrossEveryExponent)
{
    // Within a few units in the last place, for any normal number.
    for (int e = -1020; e <= 1020; e += 7)
        for (const double m : { 0.70710678, 0.75, 1.0, 1.2345, 1.41421356, 1.9999 })
        {
            const double x = std::ldexp (m, e);
            const double expected = std::log (x);
            EXPECT_NEAR (reverb::naturalLog (x), expected, 8e-16 * std::max (1.0, std::abs (expected))) << x;
        }
}
