#pragma once

// The look of the popup menus the top bar's owner opens: the theme's
// typeface and letter spacing, and popup colours from the theme.

#include "appkit/chrome/ChromeTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorvane::appkit::chrome
{

class MenuLook : public juce::LookAndFeel_V4
{
public:
    explicit MenuLook (const ChromeTheme& theme);

    // The theme typeface at a height with the theme's letter spacing; the
    // framework's default font without a typeface.
    juce::Font fontAt (float height) const;

    juce::Font getPopupMenuFont() override;
    void drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                     const juce::String& name) override;

    juce::Typeface::Ptr typeface;
    float kerning = 0.0f;
};

} // namespace quorvane::appkit::chrome
