#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace reverb::paramtree
{
// The number a stored value stands for: numbers as they are, text only when
// all of it is one decimal number. Nothing for anything else or non-finite values.
std::optional<double> finiteNumber (const juce::var& value);

// Whether a tree from outside may become the parameter state: a "Reverb" tree
// whose children's "value"s and whose preset reference's properties are all
// finite numbers.
bool isAcceptable (const juce::ValueTree& tree);

// A deep copy whose values are numbers. Values read back from XML are text,
// and the framework's trees compare text and numbers as different, so an
// unchanged state would otherwise look changed once a parameter writes its
// number back. Call on acceptable trees only.
juce::ValueTree normalised (const juce::ValueTree& tree);
} // namespace reverb::paramtree
