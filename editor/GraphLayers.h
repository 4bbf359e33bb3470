#pragma once

// Everything the response graph draws over its ground, in order: the
// balance strip, the decay display underneath, the spectra and the width
// band, bass mono, the width line, the decay contours, the filters'
// response, the de-esser, the handles, the chips and the readout bubble.

#include "editor/BalanceStrip.h"
#include "editor/GraphModel.h"
#include "editor/GraphScheme.h"
#include "editor/SpectrumCurves.h"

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

// strip is null when the balance strip is hidden.
void paintLayers (juce::Graphics& g, const GraphModel& model, const SpectrumCurves& curves, const BalanceSummary* strip,
                  const LayerState& state, const Underlay& underlay);

// The readout of a held or hovered part; empty for the chips and none.
juce::String readoutText (GraphPart part, const GraphModel& model, const juce::String& widthText);

// Where the readout of the part sits, for a text of the given width.
juce::Rectangle<float> readoutBounds (GraphPart part, const GraphModel& model, float textWidth);

} // namespace reverb::ui
