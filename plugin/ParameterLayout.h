#pragma once

#include "presets/PresetSchema.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace reverb::params
{
// The parameters are built from the rows of reverb::presetSchema, which holds
// every fact about them; the tables here are views of those rows.

/** One per-mode parameter: the decay time or the tone of one mode. */
struct ModeRow
{
    const char* id;
    const char* name;
    const char* tomlKey;
    float min;
    float max;
    float defaultValue;
};

/** The single decay and tone of older states and presets, mapped onto the
    row of the current mode when they are read. */
struct LegacyRow
{
    const std::array<ModeRow, 4>* perMode;
    const char* id;
    const char* tomlKey;
    float min;
    float max;
    float defaultValue;
};

extern const std::array<ModeRow, 4> modeDecays;
extern const std::array<ModeRow, 4> modeTones;
extern const std::array<LegacyRow, 2> legacyRows;

constexpr int numLayoutParameters = hostParameterCount;

/** Mode index 0..3 (Plate, Hall, Ambience, Room) from a stored mode value. */
inline int modeIndex (float modeValue) noexcept { return modeIndexOf (modeValue); }

/** The 27 host-visible parameters, in the order of their places. */
juce::AudioProcessorValueTreeState::ParameterLayout layout();

/** The separate "bypass" parameter; the caller owns it until it hands it on. */
std::unique_ptr<juce::AudioParameterBool> makeBypass();

using ValueToText = std::function<juce::String (float value, int maximumLength)>;
using TextToValue = std::function<float (const juce::String& text)>;

std::unique_ptr<juce::AudioParameterBool> makeBool (const juce::String& id, int versionHint, const juce::String& name,
                                                    bool defaultValue);

/** Appends one float parameter; an empty text function keeps the framework's own. */
void makeFloat (juce::AudioProcessorValueTreeState::ParameterLayout& target, const juce::String& id,
                const juce::String& name, juce::NormalisableRange<float> range, float defaultValue,
                ValueToText valueToText, TextToValue textToValue, int versionHint);

/** Logarithmic range whose legal values have five significant digits. */
juce::NormalisableRange<float> logRange (float start, float end);

/** Rounds v to five significant digits and limits it to [start, end]. */
float snapSignificant (float start, float end, float v) noexcept;

} // namespace reverb::params
