#include "editor/window/Callout.h"

#include "editor/shared/KeyboardFocus.h"

namespace reverb::ui
{
juce::CallOutBox& showInCallout (juce::Component& anchor, std::unique_ptr<juce::Component> content)
{
    auto* top = anchor.getTopLevelComponent();
    const bool inside = top != nullptr && top != &anchor;
    const auto area = inside ? top->getLocalArea (&anchor, anchor.getLocalBounds()) : anchor.getScreenBounds();

    auto& box = juce::CallOutBox::launchAsynchronously (std::move (content), area, inside ? top : nullptr);
    box.setLookAndFeel (&anchor.getLookAndFeel());

    // The box held the keyboard; when it goes, the framework leaves it with
    // the box's parent (the window) or nowhere.
    juce::ModalComponentManager::getInstance()->attachCallback (&box, keyboardBackTo (anchor));
    return box;
}
} // namespace reverb::ui
