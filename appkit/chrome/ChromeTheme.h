#pragma once

// Colours, typeface and letter spacing of the top bar, its cells and menus.
// A copy shares the typeface.

#include <juce_graphics/juce_graphics.h>

namespace quorvane::appkit::chrome
{

struct ChromeTheme
{
    juce::Colour background { 0xFF0E1014 }; // bar and tab; popup menus brightened
    juce::Colour line { 0x12FFFFFF };       // the underline
    juce::Colour accent { 0xFF9778FF };     // active register, pressed arrows, menu highlight
    juce::Colour warn { 0xFFFF8A3D };       // register marks, drop outline, modified mark
    juce::Colour text { 0xFFD8D8D8 };       // hovered text, button washes
    juce::Colour textDim { 0x99FFFFFF };    // idle text, menu section headers
    juce::Colour textBright { 0xFFFFFFFF }; // the active register's letter
    juce::Typeface::Ptr typeface;           // of all bar text; empty: the framework's font
    float kerning = 0.0f;                   // letter spacing, a fraction of the font height
};

} // namespace quorvane::appkit::chrome
