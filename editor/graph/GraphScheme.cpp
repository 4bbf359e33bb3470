#include "editor/graph/GraphScheme.h"

#include "appkit/Look.h"

namespace reverb::ui
{
GraphScheme plainScheme()
{
    return { palette::accent, palette::accentLight, palette::cyan, palette::pink, palette::green };
}

juce::Colour withAlphaOf (juce::Colour colour, double a) { return colour.withAlpha (alphaByte (a)); }

} // namespace reverb::ui
