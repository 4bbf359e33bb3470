#pragma once

// The maker's logo and the product's logo, compiled into the program and
// parsed once on first use. The maker logo is drawn in any colour: its
// white, mid-grey and dark-grey shapes take the colour at full, 0.8 and 0.45
// brightness; its black shapes stay black.

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorvane::appkit::chrome
{

// The maker logo as parsed; null when it did not parse.
const juce::Drawable* logoDrawable();

// The maker logo in a colour, built once per colour and kept; null when
// the logo did not parse.
const juce::Drawable* logoFor (juce::Colour colour);

// The shapes' fills recoloured in one pass, each by its original colour.
void recolourLogo (juce::Drawable& logo, juce::Colour colour);

// logoFor (colour) in the rectangle shrunk about its centre by scale.
void drawLogo (juce::Graphics& g, juce::Rectangle<float> area, float scale, juce::Colour colour);

// The product logo centred in the rectangle, aspect kept.
void drawProductLogo (juce::Graphics& g, juce::Rectangle<float> area, float opacity);

} // namespace quorvane::appkit::chrome
