#pragma once

// The colour of each reverb mode: Plate, Hall, Ambience, Room.

#include <juce_graphics/juce_graphics.h>

namespace reverb::ui
{
// The mode's colour; the index is clamped to 0..3.
juce::Colour modeColour (int mode);

} // namespace reverb::ui
