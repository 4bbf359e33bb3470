#include "editor/controls/BareValueText.h"

namespace reverb::ui
{
juce::String bareValueText (const juce::String& text)
{
    auto t = text.trim();

    if (t.length() > 1 && (t[0] == 'x' || t[0] == 'X') && juce::CharacterFunctions::isDigit (t[1]))
        t = t.substring (1);

    if (t.containsChar (' ') && (juce::CharacterFunctions::isDigit (t[0]) || t[0] == '-'))
        t = t.upToFirstOccurrenceOf (" ", false, false);

    return t;
}

} // namespace reverb::ui
