#include "editor/shared/TipParts.h"

namespace reverb::ui
{
juce::String TipParts::getTooltip()
{
    if (auto* component = dynamic_cast<juce::Component*> (this))
        return tip (component->getMouseXYRelative().toFloat());
    return {};
}

} // namespace reverb::ui
