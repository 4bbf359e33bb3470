#pragma once

#include <juce_core/juce_core.h>

namespace reverb
{
// Names of the state trees and their properties, created once per loaded
// deliverable. They are part of the stored state: never rename them.
struct StateIds
{
    const juce::Identifier reverbState { "ReverbState" };
    const juce::Identifier version { "version" };
    const juce::Identifier bypass { "bypass" };
    const juce::Identifier mixLock { "mixLock" };
    const juce::Identifier wetOnly { "wetOnly" };
    const juce::Identifier preset { "preset" };
    const juce::Identifier presetKind { "presetKind" };
    const juce::Identifier presetFile { "presetFile" };
    const juce::Identifier presetRef { "PresetRef" };
    // On a switch's or choice's PARAM child of a live state: the normalised
    // value a host gave it between two steps, which "value" holds the step of.
    const juce::Identifier hostValue { "hostValue" };

    // The parameter tree's own vocabulary (the framework's).
    const juce::Identifier reverb { "Reverb" };
    const juce::Identifier param { "PARAM" };
    const juce::Identifier id { "id" };
    const juce::Identifier value { "value" };
};

const StateIds& stateIds();
} // namespace reverb
