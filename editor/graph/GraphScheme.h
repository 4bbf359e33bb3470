#pragma once

// The five colours of the editor's widget colour scheme as the graph and the
// decay display use them, and the helper that sets a colour's alpha.

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace reverb::ui
{
using GraphScheme = std::array<juce::Colour, 5>;

// accent, accentLight, cyan, pink, green: the scheme before the editor's
// refresh sets one.
GraphScheme plainScheme();

// The colour with its alpha replaced by a (0..1).
juce::Colour withAlphaOf (juce::Colour colour, double a);

} // namespace reverb::ui
