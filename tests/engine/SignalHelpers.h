#pragma once

#include <cmath>
#include <vector>

namespace testing_signals
{
constexpr double pi = 3.14159265358979323846;

/** Amplitude gain of a per-sample process at one frequency, measured with a
    steady sine: the first half of the run settles, the second half is fitted
    by least squares with a sine and a cosine at that frequency.
*/
template <typename Process>
double sineGain (Process&& process, double hz, double sampleRate, int length = 1 << 15)
{
    double ss = 0.0, cc = 0.0, sc = 0.0, ys = 0.0, yc = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const double phase = 2.0 * pi * hz * i / sampleRate;
        const double s = std::sin (phase), c = std::cos (phase);
        const double y = process (static_cast<float> (s));
        if (i >= length / 2)
        {
            ss += s * s;
            cc += c * c;
            sc += s * c;
            ys += y * s;
            yc += y * c;
        }
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    return std::sqrt (a * a + b * b);
}

inline double toDb (double gain) { return 20.0 * std::log10 (gain); }

} // namespace testing_signals
