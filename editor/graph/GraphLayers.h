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

// The balance strip's bars, which follow the spectra: the first layer.
void paintBalanceBars (juce::Graphics& g, const GraphModel& model, const BalanceSummary& strip, const LayerState& s);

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
