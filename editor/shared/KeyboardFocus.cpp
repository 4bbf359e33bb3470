#include "editor/shared/KeyboardFocus.h"

namespace reverb::ui
{
juce::Component* keyboardTaker (juce::Component& c)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (p->getWantsKeyboardFocus())
            return p;
    return nullptr;
}

void keyboardAbove (juce::Component& c)
{
    auto* taker = keyboardTaker (c);
    if (taker != nullptr && taker->isShowing() && ! taker->isCurrentlyBlockedByAnotherModalComponent())
        taker->grabKeyboardFocus();
}

void keyboardBack (juce::Component& c)
{
    auto* taker = keyboardTaker (c);
    if (taker != nullptr && ! taker->hasKeyboardFocus (true))
        keyboardAbove (c);
}

juce::ModalComponentManager::Callback* keyboardBackTo (juce::Component& c)
{
    return juce::ModalCallbackFunction::create ([safe = juce::Component::SafePointer<juce::Component> (&c)] (int) {
        if (safe != nullptr)
            keyboardBack (*safe);
    });
}
} // namespace reverb::ui
