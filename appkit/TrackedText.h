#pragma once

// Letter-spaced ("tracked") text and text measuring for every widget.
// Tracking is a fraction of the font height added between neighbouring
// glyphs. Justification takes the framework's flags: right, else left, else
// centred horizontally; text is always centred vertically.

#include <juce_graphics/juce_graphics.h>

namespace reverb::ui
{

// The width of the text's glyph box on one line, white space included.
float textWidth (const juce::Font& font, const juce::String& text);

// The text on one line in displayFont (height) at x 0, baseline 0, glyph i
// moved right by i × height × tracking (negative tracking draws tighter).
juce::GlyphArrangement tracked (const juce::String& text, float height, float tracking);

// Draws tracked (text, height, tracking) into the area in the current colour.
void drawTracked (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
                  float tracking, int justification);

// The same with a given font; a negative tracking counts as 0 here.
void drawTracked (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
                  float tracking, int justification);

// Shrinks the height in steps of 0.5 while the tracked text is wider than
// maxWidth and the height is above minHeight; may end up to 0.5 below it.
float fitHeight (const juce::String& text, float height, float tracking, float maxWidth, float minHeight);

} // namespace reverb::ui
