#pragma once

// What the response graph draws with the framework over its ground: the
// balance strip and the layers that follow the settings. The spectra
// between them are SpectraRaster's.

#include "editor/graph/BalanceStrip.h"
#include "editor/graph/GraphModel.h"
#include "editor/graph/GraphScheme.h"
#include "editor/graph/SpectrumCurves.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace reverb::ui
{
// What the layers show beyond the model and the curves.
struct LayerState
{
    GraphPart hover = GraphPart::none, active = GraphPart::none;
    float deessLevelDb = -120.0f;
    float deessGainDb = 0.0f;
    GraphScheme colours = plainScheme();
    juce::String widthText; // the width parameter's value as text
};

using Underlay = std::function<void (juce::Graphics&, juce::Rectangle<float>)>;

// The balance strip's bars, which follow the spectra: one colour per bar,
// 2 pixels wide from the strip's left (transparent where none is drawn), and
// whether the strip has content at all (its bottom line).
struct BalanceBars
{
    bool content = false;
    std::vector<juce::uint32> colours;
    bool operator== (const BalanceBars& other) const noexcept
    {
        return content == other.content && colours == other.colours;
    }
};
void balanceBars (const GraphLayout& layout, const BalanceSummary& strip, juce::Colour wet, BalanceBars& out);
constexpr float balanceBarWidth = 2.0f;

// The runs of bars that differ between two sets of bars of the same count,
// as rectangles of the strip's rows, left to right; neighbouring runs are
// joined where the gap's pixels cost less than another rectangle (cost, in
// pixels): each rectangle costs the framework and the display server about
// as much as that many pixels.
void changedBarRuns (const BalanceBars& now, const BalanceBars& shown, juce::Rectangle<int> strip, int cost,
                     std::vector<juce::Rectangle<int>>& out);

// The bars drawn: the first layer.
void paintBalanceBars (juce::Graphics& g, const GraphLayout& layout, const BalanceBars& bars);
// The same straight into the pixels (RGB) within area of a picture at a
// whole pixel scale, where every bar's edge falls on a pixel's.
void blendBalanceBars (juce::Image::BitmapData& pixels, juce::Rectangle<int> area, const GraphLayout& layout,
                       const BalanceBars& bars, int scale);

// Everything that changes only with the settings, the pointer and the
// de-esser's readouts, in order over the spectra: the balance strip's
// caption, bass mono, the width line, the decay contours, the filters'
// response, the de-esser, the handles, the chips and the readout bubble.
void paintSettingLayers (juce::Graphics& g, const GraphModel& model, bool strip, const LayerState& s);

// The readout of a held or hovered part; empty for the chips and none.
juce::String readoutText (GraphPart part, const GraphModel& model, const juce::String& widthText);

// Where the readout of the part sits, for a text of the given width.
juce::Rectangle<float> readoutBounds (GraphPart part, const GraphModel& model, float textWidth);

} // namespace reverb::ui
