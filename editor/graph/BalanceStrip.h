#pragma once

// The wet/dry balance strip: the reverb's spectrum against the input's in
// 61 bands (20 Hz to 20 kHz, 1/20 decade apart), followed slowly, and where
// the reverb is louder or quieter than its usual balance.

#include <array>

namespace reverb
{
class SpectrumAnalyser;
}

namespace reverb::ui
{
constexpr int balanceBandCount = 61;
using BandPowers = std::array<double, balanceBandCount>;

// The band powers that follow the spectra with a time constant of 90 updates.
struct BalanceBands
{
    BandPowers wet {}, input {};

    static double bandFrequency (int band) noexcept;

    // False when no band moved: the bands hold still until the spectra change.
    bool follow (const SpectrumAnalyser& wetMid, const SpectrumAnalyser& inputSpectrum, double sampleRate) noexcept;
};

// The smoothed bands of one paint and their usual balance.
class BalanceSummary
{
public:
    explicit BalanceSummary (const BalanceBands& bands) noexcept;

    // Whether any band is loud enough to compare; nothing else is drawn
    // without one.
    bool hasContent() const noexcept { return qualifying > 0; }
    double medianDb() const noexcept { return median; }

    // The wet-to-input level at a band position 0..60 against the median;
    // false where neither side is loud enough.
    bool deviationAt (double position, double& db) const noexcept;

    // A band's smoothed value at a position, interpolated; positions at or
    // beyond the last band read the last band.
    static double interpolate (const BandPowers& bands, double position) noexcept;

private:
    BandPowers wet {}, input {};
    double threshold = 0.0, median = 0.0;
    int qualifying = 0;
};

} // namespace reverb::ui
