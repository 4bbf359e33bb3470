#pragma once

// Tooltips of widgets made of several parts: the framework's tooltip window
// asks for the text each time it polls, and the widget answers with the
// text of the part under the mouse.

#include <juce_gui_basics/juce_gui_basics.h>

namespace reverb::ui
{
// Mix in with a juce::Component; without one the tooltip is empty.
class TipParts : public juce::TooltipClient
{
public:
    ~TipParts() override = default;

    juce::String getTooltip() override;

    // The text for a point in the owning component's coordinates; empty
    // shows no tooltip there.
    virtual juce::String tip (juce::Point<float> point) = 0;
};

} // namespace reverb::ui
