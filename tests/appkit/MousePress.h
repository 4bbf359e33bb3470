#pragma once

// A mouse press delivered straight to a component, without a window.

#include <juce_gui_basics/juce_gui_basics.h>

namespace test_support
{
inline void pressOn (juce::Component& component, juce::Point<float> at, juce::ModifierKeys mods = {})
{
    const auto now = juce::Time::getCurrentTime();
    component.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f,
                                           0.0f, 0.0f, 0.0f, &component, &component, now, at, now, 1, false));
}
} // namespace test_support
