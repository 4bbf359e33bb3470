#pragma once

// The one look of every tooltip: a dark rounded box with a thin violet edge
// and word-wrapped text, opened away from the nearer edges of the editor.

#include <juce_gui_basics/juce_gui_basics.h>

namespace reverb::ui
{
// The tip's text in the text font at 13, wrapped by word at 300 pixels.
juce::TextLayout tooltipLayout (const juce::String& text, juce::Colour colour);

class TooltipLook : public juce::LookAndFeel_V4
{
public:
    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> position,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;
};

} // namespace reverb::ui
