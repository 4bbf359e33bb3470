#pragma once

// The product's two typefaces, compiled into the program: "Science Gothic"
// for body text (values, labels, readouts, rows) and "Michroma" for display
// text (captions, the brand mark, the top bar, buttons). Each is built once,
// on first use, and kept until the program unloads; when one cannot be
// built, the fonts below fall back to the framework's default font.

#include <juce_graphics/juce_graphics.h>

namespace reverb::ui
{

// A typeface from font file data in memory (TrueType, WOFF or WOFF2); empty
// when FreeType cannot read the data.
juce::Typeface::Ptr typefaceFromData (const void* data, size_t size);

// A new reference to the text typeface; empty when it could not be built.
juce::Typeface::Ptr textTypeface();

// A new reference to the display typeface; empty when it could not be built.
juce::Typeface::Ptr displayTypeface();

// The text typeface at a height; else the default font, "Regular" style.
juce::Font textFont (float height);

// The display typeface at a height; else the default font, "Bold" style.
juce::Font displayFont (float height);

} // namespace reverb::ui
