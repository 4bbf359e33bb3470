#pragma once

// A parameter's value text without its unit, for the small value strips.

#include <juce_core/juce_core.h>

namespace reverb::ui
{
// The height of the strip under a fader's track or the mix bar that shows the
// value and opens the field for typing one.
constexpr int valueStripHeight = 22;

// "2.40 s" → "2.40", "-12.0 dB" → "-12.0", "x1.50" → "1.50"; any other
// text ("Off") is only trimmed.
juce::String bareValueText (const juce::String& text);

} // namespace reverb::ui
