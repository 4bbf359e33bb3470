#include "editor/graph/GraphGeometry.h"

#include "engine/Voicing.h"
#include "engine/WidthStage.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <limits>

namespace reverb::ui
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double fallbackRate = 48000.0;
constexpr float chipGap = 8.0f;
constexpr float chipLeft = 10.0f;
constexpr float plotGap = 6.0f;

juce::String printed (const char* format, double value)
{
    char buffer[32];
    std::snprintf (buffer, sizeof (buffer), format, value);
    return buffer;
}
} // namespace

const std::array<ChipSpec, 5> chipRow { { { GraphPart::lowCutChip, "HPF", 64.0f },
                                          { GraphPart::lowPassChip, "LPF", 64.0f },
                                          { GraphPart::bassMonoChip, "BASS MONO", 112.0f },
                                          { GraphPart::widthChip, "WIDTH", 84.0f },
                                          { GraphPart::deesserChip, "DE-ESS", 92.0f } } };

double viewSampleRate (double sampleRate) noexcept
{
    return std::isfinite (sampleRate) && sampleRate > 40.0 ? sampleRate : fallbackRate;
}

double axisTop (double sampleRate) noexcept { return std::min (viewSampleRate (sampleRate) / 2.0, 20000.0); }

GraphLayout::GraphLayout (int width, int height, bool balanceStripShown, double sampleRate)
    : W ((float)std::max (width, 0)), H ((float)std::max (height, 0)), strip (balanceStripShown)
{
    B = H - std::min (H, labelRow);
    const float chipTop = strip ? 34.0f : 10.0f;
    T = std::min (B, chipTop + chipHeight + plotGap);
    h = std::max (B - T, 0.0f);

    axes.width = W;
    axes.height = h;
    axes.fMax = axisTop (sampleRate);
    logMin = std::log10 (PlotAxes::fMin);
    logSpan = std::log10 (axes.fMax) - logMin;

    graphArea = { 0.0f, 0.0f, W, B };
    plot = { 0.0f, T, W, h };
    balanceStrip = { 0.0f, 0.0f, W, stripHeight };

    float x = chipLeft;
    for (std::size_t i = 0; i < chipRow.size(); ++i)
    {
        chips[i] = { x, chipTop, chipRow[i].width, chipHeight };
        x += chipRow[i].width + chipGap;
    }
}

float GraphLayout::xOf (double hz) const noexcept
{
    const double f = std::clamp (hz, PlotAxes::fMin, axes.fMax);
    return (float)((std::log10 (f) - logMin) / logSpan * W);
}

double GraphLayout::frequencyAt (float x) const noexcept { return std::pow (10.0, log10FrequencyAt (x)); }

double GraphLayout::log10FrequencyAt (float x) const noexcept
{
    const double t = std::clamp ((double)x / std::max ((double)W, 1.0), 0.0, 1.0);
    return logMin + logSpan * t;
}

float GraphLayout::responseY (double db) const noexcept
{
    return T + (float)(-std::clamp (db, -60.0, 0.0) / responseSpanDb) * h;
}

float GraphLayout::thresholdY (double db) const noexcept
{
    return T + (float)(-std::clamp (db, -60.0, 0.0) / 60.0) * h;
}

juce::Rectangle<float> GraphLayout::chipRect (GraphPart part) const noexcept
{
    for (std::size_t i = 0; i < chipRow.size(); ++i)
        if (chipRow[i].part == part)
            return chips[i];
    return {};
}

juce::String formatFrequency (double hz)
{
    if (hz >= 1000.0)
        return printed (hz < 10000.0 ? "%.2f" : "%.1f", hz / 1000.0) + " kHz";
    return juce::String (juce::roundToInt (hz)) + " Hz";
}

FrequencyGrid frequencyGrid (const GraphLayout& layout)
{
    FrequencyGrid grid;
    const double fMin = PlotAxes::fMin, fMax = layout.axes.fMax;
    const double pxPerDecade = layout.W / std::log10 (fMax / fMin);
    grid.allMajor = pxPerDecade >= 62.0;

    const double gaps[] = { std::log10 (1.4), std::log10 (2.0), std::log10 (3.0) };
    for (int k = 0; k < 3 && grid.labelDensity == 0; ++k)
        if (pxPerDecade * gaps[k] >= 50.0)
            grid.labelDensity = 3 - k;

    const auto labelledAt = [density = grid.labelDensity] (int i) {
        switch (density)
        {
            case 3: return i == 1 || i == 2 || i == 3 || i == 5 || i == 7;
            case 2: return i == 1 || i == 2 || i == 5;
            case 1: return i == 1 || i == 3;
            default: return i == 1;
        }
    };

    grid.ticks.reserve (FrequencyGrid::maxTicks);
    for (double c = std::pow (10.0, std::floor (std::log10 (fMin))); c <= fMax; c *= 10.0)
        for (int i = 1; i <= 9; ++i)
        {
            const double f = i * c;
            if (f < fMin || f > fMax || grid.ticks.size() >= (std::size_t)FrequencyGrid::maxTicks)
                continue;
            GridTick tick;
            tick.hz = f;
            tick.x = layout.xOf (f);
            tick.major = grid.allMajor || i == 1 || i == 2 || i == 5;
            tick.decade = i == 1;
            tick.labelled = labelledAt (i);
            tick.label = f >= 1000.0 ? printed ("%gk", f / 1000.0) : juce::String (juce::roundToInt (f));
            grid.ticks.push_back (tick);
        }

    for (int k = 0; k < 5; ++k)
    {
        const int db = -12 * k;
        grid.dbLines[(std::size_t)k] = { db, layout.responseY (db), juce::String (db) + " dB" };
    }
    return grid;
}

double widthDb (const EngineParams& params, double sampleRate, double hz) noexcept
{
    const double w = std::clamp ((double)params.width / 100.0, 0.0, 1.0);
    if (w == 0.0)
        return -std::numeric_limits<double>::infinity();
    const double plain = 20.0 * std::log10 (w);
    if (! quorvane::space::engines::isOn (params.monoon))
        return plain;

    // Bass mono takes the side's low band away and the width stage makes up
    // the mid's low band for a width of 0 instead of w.
    namespace eng = quorvane::space::engines;
    const float share = params.tankIndex() == eng::ambienceTank ? 0.27f : 0.0f;
    const double r = eng::WidthStage::compensation (0.0f, share) / eng::WidthStage::compensation ((float)w, share);
    const double fc = std::clamp ((double)params.monobass, 20.0, 0.45 * sampleRate);
    const double omega =
        std::tan (pi * std::min (hz, 0.4999 * sampleRate) / sampleRate) / std::tan (pi * fc / sampleRate);

    const std::complex<double> d (1.0 - omega * omega, std::sqrt (2.0) * omega);
    const std::complex<double> lowPass = 1.0 / (d * d);
    const std::complex<double> highPass = (omega * omega * omega * omega) / (d * d);
    const double o4 = std::pow (omega, 4.0);
    return plain + 20.0 * std::log10 (std::max (o4 / (1.0 + o4), 1e-30)) -
           20.0 * std::log10 (std::abs (r * lowPass + highPass));
}

double peakingDb (double hz, double centreHz, double q, double gainDb, double sampleRate) noexcept
{
    if (gainDb == 0.0)
        return 0.0;
    const double g = std::pow (10.0, std::clamp (gainDb, -60.0, 60.0) / 40.0);
    const double m = 1.0 / (std::max (q, 0.001) * g);
    const double ratio = std::tan (pi * std::min (hz, 0.4999 * sampleRate) / sampleRate) /
                         std::tan (pi * std::clamp (centreHz, 1.0, 0.49 * sampleRate) / sampleRate);
    const double o = ratio * ratio, u = 1.0 - o;
    const double g4 = g * g * g * g;
    return 10.0 * std::log10 ((m * m * g4 * o + u * u) / (m * m * o + u * u));
}

} // namespace reverb::ui
