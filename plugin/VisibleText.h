#pragma once

#include <juce_core/juce_core.h>

namespace reverb
{
/** True when the text holds a character that shows by itself. Characters that
    draw nothing on their own do not count: white space, controls, format
    and other default-ignorable characters (joiners, variation selectors,
    fillers, tags), the braille blank, and combining marks (the combining
    blocks and the Hebrew and Arabic marks), which only ever sit on another
    character. A preset name without one would leave the header showing
    nothing. */
bool hasVisibleCharacter (const juce::String& text);

} // namespace reverb
