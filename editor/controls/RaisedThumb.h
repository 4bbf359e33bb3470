#pragma once

// The raised thumb of the faders and the mix column: a rounded bar with a
// soft shadow under it, a sheen along its top edge and a stripe across its
// middle. The fader's is dark with a stripe in its colour, the mix handle's
// coloured with a dark stripe; the look carries the difference.

#include <juce_graphics/juce_graphics.h>

namespace reverb::ui
{
struct ThumbLook
{
    float corner = 0.0f;
    double nearShadow = 0.0, farShadow = 0.0; // black's alpha 1 and 3 pixels below
    juce::Colour top, bottom;                 // the body's gradient
    double sheen = 0.0;                       // white's alpha one pixel under the top
    float sheenInset = 0.0f;
    juce::Colour stripe; // two pixels high, centred
    float stripeInset = 0.0f;
};

void drawRaisedThumb (juce::Graphics& g, juce::Rectangle<float> area, const ThumbLook& look);

} // namespace reverb::ui
