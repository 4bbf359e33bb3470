#pragma once

// The decay display: how the reverb's impulse response dies away for the
// current settings, drawn faintly under the response graph as a filled
// trace of level over time. Its axes follow a new curve with hysteresis and
// ease towards it, so small setting changes neither make it jump nor
// rescale it at every refresh. Not a component: it paints into the
// rectangle it is handed. Message thread only.

#include "analysis/DecayCurve.h"
#include "editor/graph/GraphScheme.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace reverb
{
class DecayGlass
{
public:
    static constexpr double rangeDb = 72.0;
    static constexpr double headroomDb = 3.0;
    static constexpr double endDb = 66.0;
    static constexpr double easeSeconds = 0.15;

    DecayGlass();

    // Copies the curve and fits the axes to it.
    void setCurve (const DecayCurve& curve);

    // Changes whenever what paint would draw changes: a new curve, moving
    // axes, new colours. A buffered picture of the display can follow it.
    std::uint64_t revision() const noexcept;

    // Eases the shown axes towards their targets; dt in seconds. True when
    // the shown axes moved, so the owner knows a repaint is due.
    bool tick (double dt);

    // Draws the trace into r; alpha replaces the colours' own alpha.
    void paint (juce::Graphics& g, juce::Rectangle<float> r, float alpha);

    // The shortest time span shown, 0.5 to 10 s.
    void setMinSeconds (double seconds);

    // Builds the trace for the rectangle (paint does it first).
    void buildTrace (juce::Rectangle<float> r);

    struct Axes
    {
        double shownTop = 0.0, shownSpan = 1.0;
        double targetTop = 0.0, targetSpan = 1.0;
        double minSeconds = 2.5;
        bool first = true;
    };

    struct Trace
    {
        bool hasTrace = false;
        std::vector<juce::Point<float>> points;
        juce::Point<float> fillStart, fillEnd;
        float gradientTop = 0.0f, gradientBottom = 0.0f;
    };

    const DecayCurve& currentCurve() const noexcept { return curve; }
    const Axes& axes() const noexcept { return axis; }
    const Trace& trace() const noexcept { return built; }

    // colours[1] fills the trace, colours[2] draws its line.
    ui::GraphScheme colours = ui::plainScheme();

private:
    void fit();
    // A frame's level as drawn: real frames are smoothed with their real
    // neighbours only.
    float shownLevel (int i, int n) const noexcept;

    DecayCurve curve;
    Axes axis;
    Trace built;
    std::uint64_t curveRevision = 0;
};

} // namespace reverb
