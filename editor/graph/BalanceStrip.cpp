#include "editor/graph/BalanceStrip.h"

#include "analysis/Decibels.h"
#include "analysis/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>

namespace reverb::ui
{
namespace
{
constexpr double followRate = 1.0 / 90.0;
constexpr double tiny = 1e-30;

constexpr double powerFloor = 1e-20; // -200 dB

double smoothedPower (const SpectrumAnalyser& analyser, double hz, double sampleRate) noexcept
{
    const double power = analyser.bandPower (analyser.averagePrefix, hz, sampleRate);
    return power > powerFloor ? power : powerFloor;
}

BandPowers acrossNeighbours (const BandPowers& a) noexcept
{
    BandPowers out {};
    const int last = balanceBandCount - 1;
    for (int k = 0; k <= last; ++k)
        out[(std::size_t)k] = 0.5 * a[(std::size_t)k] + 0.25 * a[(std::size_t)std::max (k - 1, 0)] +
                              0.25 * a[(std::size_t)std::min (k + 1, last)];
    return out;
}

// Both sides at least tiny and at most the analysers' ceiling: their ratio
// is a normal number.
double ratioDb (double wet, double input) noexcept { return powerDb ((wet + tiny) / (input + tiny)); }

// The bands' frequencies, made once: the bands follow at every refresh.
const std::array<double, balanceBandCount>& bandFrequencies() noexcept
{
    static const auto table = [] {
        std::array<double, balanceBandCount> f {};
        for (int i = 0; i < balanceBandCount; ++i)
            f[(std::size_t)i] = BalanceBands::bandFrequency (i);
        return f;
    }();
    return table;
}
} // namespace

double BalanceBands::bandFrequency (int band) noexcept { return 20.0 * std::pow (1000.0, band / 60.0); }

bool BalanceBands::follow (const SpectrumAnalyser& wetMid, const SpectrumAnalyser& inputSpectrum,
                           double sampleRate) noexcept
{
    if (! (sampleRate > 0.0))
        return false;
    bool moved = false;
    const auto& frequencies = bandFrequencies();
    for (int i = 0; i < balanceBandCount; ++i)
    {
        const double f = frequencies[(std::size_t)i];
        auto& w = wet[(std::size_t)i];
        auto& in = input[(std::size_t)i];
        const double w0 = w, in0 = in;
        if (f >= sampleRate / 2.0)
            w = in = 0.0;
        else
        {
            // Never below the floor: a band rising from nothing to the floor
            // would creep on in its last bits for minutes, and keep the
            // strip working at silence.
            w = std::max (w + (smoothedPower (wetMid, f, sampleRate) - w) * followRate, powerFloor);
            in = std::max (in + (smoothedPower (inputSpectrum, f, sampleRate) - in) * followRate, powerFloor);
        }
        moved = moved || w != w0 || in != in0;
    }
    return moved;
}

BalanceSummary::BalanceSummary (const BalanceBands& bands) noexcept
    : wet (acrossNeighbours (bands.wet)), input (acrossNeighbours (bands.input))
{
    double loudest = 0.0;
    for (std::size_t k = 0; k < wet.size(); ++k)
        loudest = std::max ({ loudest, wet[k], input[k] });
    threshold = 1e-5 * loudest;

    std::array<double, balanceBandCount> ratios {};
    for (std::size_t k = 0; k < wet.size(); ++k)
        if (wet[k] >= threshold || input[k] >= threshold)
            ratios[(std::size_t)qualifying++] = ratioDb (wet[k], input[k]);
    if (qualifying == 0)
        return;

    const auto end = ratios.begin() + qualifying;
    std::sort (ratios.begin(), end);
    const int mid = qualifying / 2;
    median = qualifying % 2 == 1 ? ratios[(std::size_t)mid]
                                 : (ratios[(std::size_t)mid - 1] + ratios[(std::size_t)mid]) / 2.0;
}

double BalanceSummary::interpolate (const BandPowers& bands, double position) noexcept
{
    const int last = balanceBandCount - 1;
    const double p = std::clamp (position, 0.0, (double)last);
    const int lower = std::min ((int)std::floor (p), last);
    const int upper = std::min (lower + 1, last); // position 60 has no band above it
    const double t = p - lower;
    return bands[(std::size_t)lower] + (bands[(std::size_t)upper] - bands[(std::size_t)lower]) * t;
}

bool BalanceSummary::deviationAt (double position, double& db) const noexcept
{
    if (qualifying == 0)
        return false;
    const double w = interpolate (wet, position), in = interpolate (input, position);
    if (! (w >= threshold || in >= threshold))
        return false;
    db = ratioDb (w, in) - median;
    return true;
}

} // namespace reverb::ui
