#pragma once

// The mix lock's padlock and the two small icons of the options menu rows
// that show or hide the mix lock and the wet-only switch.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace reverb::ui
{
struct LockShape
{
    juce::Path shackle; // stroked
    juce::Path body;    // filled
    float strokeWidth = 1.2f;
};

// A padlock filling area; an open one has a short right leg.
LockShape lockShape (juce::Rectangle<float> area, bool locked);

// A closed padlock, 12 × 16, with a tick cut into a filled body, or with an
// outlined body when not ticked.
std::unique_ptr<juce::DrawablePath> lockIcon (bool ticked, juce::Colour colour);

// A small switch, 16 × 8 from y 4, with its knob at the right when on.
std::unique_ptr<juce::DrawablePath> switchIcon (bool on, juce::Colour colour);

} // namespace reverb::ui
