#pragma once

// The response graph's regions, axes and scales, its frequency and dB grid,
// and the analytic curves that only the graph draws (the width stage's
// side-to-mid level, the de-esser's dip). Pure functions of the view's size
// and the settings.

#include "engine/EngineParams.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <array>
#include <vector>

namespace reverb::ui
{
using quorvane::space::engines::EngineParams;

// What the pointer can hold or hover; numbered as the widget counts them.
enum class GraphPart : int
{
    none = 0,
    lowCutHandle = 1,
    lowPassHandle = 2,
    monoCorner = 3,
    widthLine = 4,
    deessLowEdge = 5,
    deessHighEdge = 6,
    deessThreshold = 7,
    bassMonoChip = 8,
    deesserChip = 9,
    lowCutChip = 10,
    lowPassChip = 11,
    widthChip = 13
};

// The snapshot that the hit test, the drag and the model work from.
struct GraphInputs
{
    int width = 0, height = 0;
    bool balanceStrip = true;
    double sampleRate = 48000.0;
    EngineParams params;
};

// A rate the axes can be built from: a rate at or below 40 Hz, or one that
// is not finite, would leave no frequency span above 20 Hz.
double viewSampleRate (double sampleRate) noexcept;

// The upper end of the frequency axis: half the rate, at most 20 kHz.
double axisTop (double sampleRate) noexcept;

// The five chips in row order, with their labels and widths.
struct ChipSpec
{
    GraphPart part;
    const char* label;
    float width;
};
extern const std::array<ChipSpec, 5> chipRow;

struct PlotAxes
{
    static constexpr double fMin = 20.0;
    static constexpr double spectrumTopDb = -6.0;
    static constexpr double spectrumBottomDb = -102.0;

    float width = 0.0f, height = 0.0f;
    double fMax = 20000.0;
};

// Regions and scales of a view of one size.
struct GraphLayout
{
    static constexpr float labelRow = 18.0f;
    static constexpr float stripHeight = 20.0f;
    static constexpr float chipHeight = 22.0f;
    // The response scale: 0 dB at the plot's top, minus this at its bottom.
    static constexpr double responseSpanDb = 54.0;

    GraphLayout() = default;
    GraphLayout (int width, int height, bool balanceStrip, double sampleRate);

    float W = 0, H = 0, B = 0, T = 0, h = 0;
    bool strip = true;
    PlotAxes axes;
    juce::Rectangle<float> graphArea, plot, balanceStrip;
    std::array<juce::Rectangle<float>, 5> chips; // in row order

    float xOf (double hz) const noexcept;
    double frequencyAt (float x) const noexcept;
    // Its logarithm (base 10), without the power and back.
    double log10FrequencyAt (float x) const noexcept;
    // Filter curves, decay contours, width line: 0 dB at the top, -54 dB at
    // the bottom, down to -60 dB below it.
    float responseY (double db) const noexcept;
    // The de-esser threshold: 0 to -60 dB over the plot.
    float thresholdY (double db) const noexcept;
    // The spectra: -6 to -102 dB over the plot (inline: the curves take
    // it at every point of every refresh).
    float spectrumY (double db) const noexcept
    {
        return T + h * (float)std::clamp ((PlotAxes::spectrumTopDb - db) / 96.0, 0.0, 1.0);
    }

    juce::Rectangle<float> chipRect (GraphPart part) const noexcept;

private:
    double logMin = 0.0, logSpan = 1.0;
};

// "1.25 kHz", "12.5 kHz", "150 Hz".
juce::String formatFrequency (double hz);

struct GridTick
{
    double hz = 0.0;
    float x = 0.0f;
    bool major = false, decade = false, labelled = false;
    juce::String label;
};

struct GridLine
{
    int db = 0;
    float y = 0.0f;
    juce::String label;
};

struct FrequencyGrid
{
    static constexpr int maxTicks = 40;
    std::vector<GridTick> ticks;
    std::array<GridLine, 5> dbLines;
    int labelDensity = 0;
    bool allMajor = false;
};

FrequencyGrid frequencyGrid (const GraphLayout& layout);

// The side-to-mid level in dB that the width stage leaves at a frequency;
// minus infinity at width 0.
double widthDb (const EngineParams& params, double sampleRate, double hz) noexcept;

// Level in dB of a peaking section of the gain at the centre; 0 at gain 0.
double peakingDb (double hz, double centreHz, double q, double gainDb, double sampleRate) noexcept;

} // namespace reverb::ui
