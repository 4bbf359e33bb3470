#pragma once

// The two colour rules every widget follows: a colour "at alpha a", and a
// colour "brightened by x".

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace reverb::ui
{

// The byte for an alpha in 0..1: a × 255 to the nearest integer, halves to
// even (0.12 gives 0x1F, 0.5 gives 128). Out-of-range alphas are clamped.
std::uint8_t alphaByte (double alpha);

// The colour at alpha a. The colour's own alpha is multiplied, so that a
// translucent colour (textDim) at alpha 1 stays as translucent as it is;
// for an opaque colour this is the alpha byte of alphaByte (a).
juce::Colour atAlpha (juce::Colour colour, double alpha);

// Each channel c moves to 255 − (255 − c) / (1 + amount), cut to an
// integer as the framework's brighter() does; alpha is kept.
juce::Colour brightened (juce::Colour colour, double amount);

} // namespace reverb::ui
