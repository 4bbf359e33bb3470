#include "editor/graph/SpectrumCurves.h"

#include "analysis/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>

namespace reverb::ui
{
namespace
{
constexpr double silentDb = -200.0;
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
    for (auto& p : powers)
        p.reserve (maxPoints + 1);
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
    const double shown = power * tiltFactor;
    return shown > 1e-20 ? 10.0 * std::log10 (shown) : silentDb;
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

    // Written through pointers held in registers: the layout's calls between
    // the points would otherwise have every list's end read again.
    const auto count = (std::size_t)n + 1;
    for (auto* v : { &input.average, &input.peak, &wet.average, &wet.peak, &bandTop, &bandBottom, &lowerAverage })
        v->resize (count);
    thickness.resize (count);
    auto* const inputAverageOut = input.average.data();
    auto* const inputPeakOut = input.peak.data();
    auto* const wetAverageOut = wet.average.data();
    auto* const wetPeakOut = wet.peak.data();
    auto* const thicknessOut = thickness.data();
    const double* const slopes = tilts.data();
    const double* const powerAt[bandCount] = { powers[0].data(), powers[1].data(), powers[2].data(), powers[3].data(),
                                               powers[4].data() };
    for (int i = 0; i <= n; ++i)
    {
        const float x = (float)i / (float)n * layout.W;
        const double slope = slopes[i];
        const auto level = [&] (Band band) { return shownDb (powerAt[band][i], slope); };
        inputAverageOut[i] = { x, layout.spectrumY (level (inputAverage)) };
        inputPeakOut[i] = { x, layout.spectrumY (level (inputPeak)) };

        const double mid = level (wetAverage);
        wetAverageOut[i] = { x, layout.spectrumY (mid) };
        wetPeakOut[i] = { x, layout.spectrumY (level (wetPeak)) };

        const double side = level (sideAverage);
        const double ratio = mid <= sideFloorDb ? 0.0 : std::sqrt (std::pow (10.0, (side - mid) / 10.0));
        thicknessOut[i] = std::clamp ((float)ratio, 0.0f, 1.25f) * bandScale;
    }

    auto* const lowerOut = lowerAverage.data();
    auto* const topOut = bandTop.data();
    auto* const bottomOut = bandBottom.data();
    const int points = (int)count;
    for (int i = 0; i < points; ++i)
    {
        const int from = std::max (0, i - bandSmoothing), to = std::min (points - 1, i + bandSmoothing);
        float sum = 0.0f;
        for (int k = from; k <= to; ++k)
            sum += thicknessOut[k];
        const float d = sum / (float)(to - from + 1);
        const auto centre = wetAverageOut[i];
        lowerOut[i] = { centre.x, std::max (centre.y, inputAverageOut[i].y) };
        topOut[i] = { centre.x, std::min (layout.B, centre.y - d) };
        bottomOut[i] = { centre.x, std::min (layout.B, centre.y + d) };
    }
}

} // namespace reverb::ui
