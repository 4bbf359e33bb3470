#pragma once

// Where the keyboard goes when a field, a menu, a callout or a dialog of the
// editor closes: to the editor, the nearest component above that takes the
// keyboard. Without this the framework leaves it nowhere, or with a control
// that a click happened to give it to.

#include <juce_gui_basics/juce_gui_basics.h>

namespace reverb::ui
{
// The nearest of c and its parents that takes the keyboard focus; none when
// none does.
juce::Component* keyboardTaker (juce::Component& c);

// That component takes the keyboard now, unless a modal component (a menu or
// a dialog that is still open) blocks it.
void keyboardAbove (juce::Component& c);

// The same once a popup has closed: nothing happens when that component or
// a child of it already holds the keyboard (a field opened meanwhile keeps
// it), or when the component is not on the screen.
void keyboardBack (juce::Component& c);

// A modal callback that does keyboardBack for c when it still exists.
juce::ModalComponentManager::Callback* keyboardBackTo (juce::Component& c);
} // namespace reverb::ui
