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

    // The parameter tree's own vocabulary (the framework's).
    const juce::Identifier reverb { "Reverb" };
    const juce::Identifier param { "PARAM" };
    const juce::Identifier id { "id" };
    const juce::Identifier value { "value" };
};

const StateIds& stateIds();
} // namespace reverb
