#pragma once

// Stand-ins for the plug-in states a compare history holds: a tree with one
// value.

#include <juce_data_structures/juce_data_structures.h>

namespace history_states
{
inline juce::ValueTree stateWithMix (double mix)
{
    juce::ValueTree t ("Reverb");
    t.setProperty ("mix", mix, nullptr);
    return t;
}

// -1 for a tree without the value.
inline double mixOf (const juce::ValueTree& t) { return t.getProperty ("mix", -1.0); }
} // namespace history_states
