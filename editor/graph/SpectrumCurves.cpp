#include "editor/graph/SpectrumCurves.h"

#include "analysis/Decibels.h"
#include "analysis/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>

namespace reverb::ui
{
namespace
{
constexpr double silentDb = -200.0;
constexpr double silentPower = 1e-20; // silentDb as a power
constexpr double sideFloorDb = -110.0;
constexpr float bandScale = 14.0f;

void reserveAll (SpectrumTrace& trace)
{
    trace.average.reserve (SpectrumCurves::maxPoints + 1);
    trace.peak.reserve (SpectrumCurves::maxPoints + 1);
}
} // namespace

SpectrumCurves::SpectrumCurves()
{
    reserveAll (input);
    reserveAll (wet);
    for (auto* v : { &bandTop, &bandBottom, &lowerAverage })
        v->reserve (maxPoints + 1);
    thickness.reserve (maxPoints + 1);
    smoothed.reserve (maxPoints + 1);
    for (auto& p : powers)
        p.reserve (maxPoints + 1);
    for (auto& l : levels)
        l.reserve (maxPoints + 1);
    frequencies.reserve (maxPoints + 1);
    tilts.reserve (maxPoints + 1);
}

void SpectrumCurves::placePoints (const GraphLayout& layout, int n)
{
    if (placedWidth == layout.W && placedLow == layout.axes.fMin && placedHigh == layout.axes.fMax &&
        (int)frequencies.size() == n + 1)
        return;
    frequencies.clear();
    tilts.clear();
    for (int i = 0; i <= n; ++i)
    {
        const double f = layout.frequencyAt ((float)i / (float)n * layout.W);
        frequencies.push_back (f);
        tilts.push_back (tilt (f));
    }
    placedWidth = layout.W;
    placedLow = layout.axes.fMin;
    placedHigh = layout.axes.fMax;
}

double SpectrumCurves::tilt (double hz) noexcept { return std::pow (10.0, 4.5 * std::log2 (hz / 1000.0) / 10.0); }

double SpectrumCurves::shownDb (double power, double tiltFactor) noexcept
{
    // Both sides worked out and one chosen, without a branch: a curve's
    // points run through this several at once.
    const double shown = power * tiltFactor;
    const double level = powerDb (std::max (shown, silentPower));
    return shown > silentPower ? level : silentDb;
}

void SpectrumCurves::compute (const GraphLayout& layout, double sampleRate, const SpectrumAnalyser& inputSpectrum,
                              const SpectrumAnalyser& wetMid, const SpectrumAnalyser& wetSide)
{
    const int n = std::clamp ((int)layout.W, minPoints, maxPoints);
    placePoints (layout, n);
    for (auto& p : powers)
        p.resize (frequencies.size());
    const auto queried = (int)frequencies.size();
    // Averages and peaks in one pass over each analyser's plan.
    inputSpectrum.bandPowerPair (frequencies.data(), queried, sampleRate, powers[inputAverage].data(),
                                 powers[inputPeak].data());
    wetMid.bandPowerPair (frequencies.data(), queried, sampleRate, powers[wetAverage].data(), powers[wetPeak].data());
    wetSide.bandPowers (wetSide.averagePrefix, frequencies.data(), queried, sampleRate, powers[sideAverage].data());

    // Each step in a loop of its own over all points, which the compiler
    // can run on several points at once.
    const auto count = (std::size_t)n + 1;
    for (auto* v : { &input.average, &input.peak, &wet.average, &wet.peak, &bandTop, &bandBottom, &lowerAverage })
        v->resize (count);
    thickness.resize (count);
    const double* const slopes = tilts.data();
    // The side's level is read only against the mid's, below.
    for (int band = 0; band < sideAverage; ++band)
    {
        auto& out = levels[band];
        out.resize (count);
        const double* const in = powers[band].data();
        for (std::size_t i = 0; i < count; ++i)
            out[i] = shownDb (in[i], slopes[i]);
    }

    // The width band: the side's level against the mid's, as an amplitude
    // ratio. Where the mid is loud enough, its shown power is above
    // silence, and the ratio of the two shown powers (the side's floored at
    // silence) is that of their levels in dB.
    const double* const midDb = levels[wetAverage].data();
    const double* const midPower = powers[wetAverage].data();
    const double* const sidePower = powers[sideAverage].data();
    auto* const thicknessOut = thickness.data();
    for (std::size_t i = 0; i < count; ++i)
    {
        // Both worked out and one chosen: the mid held above silence only
        // where its ratio is not taken.
        const double side = std::max (sidePower[i] * slopes[i], silentPower);
        const double ratio = std::sqrt (side / std::max (midPower[i] * slopes[i], silentPower));
        thicknessOut[i] = std::clamp ((float)(midDb[i] <= sideFloorDb ? 0.0 : ratio), 0.0f, 1.25f) * bandScale;
    }

    const auto line = [&] (Band band, std::vector<juce::Point<float>>& out) {
        const double* const db = levels[band].data();
        auto* const points = out.data();
        for (int i = 0; i <= n; ++i)
            points[i] = { (float)i / (float)n * layout.W, layout.spectrumY (db[i]) };
    };
    line (inputAverage, input.average);
    line (inputPeak, input.peak);
    line (wetAverage, wet.average);
    line (wetPeak, wet.peak);
    const auto* const inputAverageOut = input.average.data();
    const auto* const wetAverageOut = wet.average.data();

    auto* const lowerOut = lowerAverage.data();
    auto* const topOut = bandTop.data();
    auto* const bottomOut = bandBottom.data();
    const int points = (int)count;
    // The mean thickness around each point, summed in the same order at
    // the ends as between them.
    const auto meanThickness = [&] (int i) {
        const int from = std::max (0, i - bandSmoothing), to = std::min (points - 1, i + bandSmoothing);
        float sum = 0.0f;
        for (int k = from; k <= to; ++k)
            sum += thicknessOut[k];
        return sum / (float)(to - from + 1);
    };
    smoothed.resize (count);
    const int ends = std::min (bandSmoothing, points);
    for (int i = 0; i < ends; ++i)
        smoothed[(std::size_t)i] = meanThickness (i);
    for (int i = std::max (ends, points - bandSmoothing); i < points; ++i)
        smoothed[(std::size_t)i] = meanThickness (i);
    for (int i = bandSmoothing; i + bandSmoothing < points; ++i)
    {
        float sum = 0.0f;
        for (int k = -bandSmoothing; k <= bandSmoothing; ++k)
            sum += thicknessOut[i + k];
        smoothed[(std::size_t)i] = sum / (float)(2 * bandSmoothing + 1);
    }
    for (int i = 0; i < points; ++i)
    {
        const float d = smoothed[(std::size_t)i];
        const auto centre = wetAverageOut[i];
        lowerOut[i] = { centre.x, std::max (centre.y, inputAverageOut[i].y) };
        topOut[i] = { centre.x, std::min (layout.B, centre.y - d) };
        bottomOut[i] = { centre.x, std::min (layout.B, centre.y + d) };
    }
}

} // namespace reverb::ui
