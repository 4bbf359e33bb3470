#pragma once

// The live curves of the response graph: the input's and the reverb's
// smoothed spectra with their held peaks, shown with a display slope of
// 4.5 dB per octave around 1 kHz, and the reverb's stereo width as a band
// around its spectrum. Point lists keep their capacity from paint to paint.

#include "editor/graph/GraphGeometry.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace reverb
{
class SpectrumAnalyser;
}

namespace reverb::ui
{
struct SpectrumTrace
{
    std::vector<juce::Point<float>> average, peak;
};

class SpectrumCurves
{
public:
    static constexpr int minPoints = 256;
    static constexpr int maxPoints = 900;
    static constexpr int bandSmoothing = 3; // neighbours on each side

    SpectrumCurves();

    void compute (const GraphLayout& layout, double sampleRate, const SpectrumAnalyser& input,
                  const SpectrumAnalyser& wetMid, const SpectrumAnalyser& wetSide);

    // The display slope's factor at a frequency: 4.5 dB per octave, 1 at 1 kHz.
    static double tilt (double hz) noexcept;

    // The level in dB that the graph shows for a band power; -200 for silence.
    static double shownDb (double power, double tiltFactor) noexcept;

    SpectrumTrace input, wet;
    // At each point the lower of the two average lines: where the washes
    // under the two spectra overlap.
    std::vector<juce::Point<float>> lowerAverage;
    // The width band's upper and lower edges, left to right.
    std::vector<juce::Point<float>> bandTop, bandBottom;

private:
    // The frequency and the display slope at each point, for the axis they
    // were made for.
    void placePoints (const GraphLayout& layout, int count);

    std::vector<float> thickness, smoothed; // the width band's, at each point and around it
    std::vector<double> frequencies, tilts;
    // The analysers' band powers at the points, read for all points at once.
    enum Band
    {
        inputAverage,
        inputPeak,
        wetAverage,
        wetPeak,
        sideAverage,
        bandCount
    };
    std::vector<double> powers[bandCount];
    // The levels in dB that the graph shows for them.
    std::vector<double> levels[bandCount];
    float placedWidth = -1.0f;
    double placedLow = 0.0, placedHigh = 0.0;
};

} // namespace reverb::ui
