#include "editor/shared/ModeColours.h"

#include "appkit/Palette.h"

#include <array>

namespace reverb::ui
{
juce::Colour modeColour (int mode)
{
    static const std::array<juce::Colour, 4> colours { palette::accent, juce::Colour (0xFF5EC8FF),
                                                       juce::Colour (0xFF62D2A2), juce::Colour (0xFFF06292) };
    return colours[(size_t)juce::jlimit (0, 3, mode)];
}

} // namespace reverb::ui
