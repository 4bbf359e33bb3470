#include "plugin/ChoiceParameter.h"

#include <cmath>

namespace reverb::params
{
namespace
{
// The framework's choice range: indices 0 to n - 1, snapped to the nearest one.
juce::NormalisableRange<float> indexRange (int count)
{
    juce::NormalisableRange<float> range {
        0.0f, (float)count - 1.0f, [] (float, float end, float v) { return juce::jlimit (0.0f, end, v * end); },
        [] (float, float end, float v) { return juce::jlimit (0.0f, 1.0f, v / end); },
        [] (float start, float end, float v) { return (float)juce::roundToInt (juce::jlimit (start, end, v)); }
    };
    range.interval = 1.0f;
    return range;
}
} // namespace

ChoiceParameter::ChoiceParameter (const juce::ParameterID& idToUse, const juce::String& nameToUse,
                                  const juce::StringArray& choicesToUse, int defaultIndex)
    : RangedAudioParameter (idToUse, nameToUse), choices (choicesToUse), range (indexRange (choicesToUse.size())),
      defaultNormalised (convertTo0to1 ((float)defaultIndex)), normalised (defaultNormalised)
{
    jassert (choices.size() > 1);
}

int ChoiceParameter::getIndex() const noexcept { return juce::roundToInt (convertFrom0to1 (normalised.load())); }

// Any thread, the audio thread included: one atomic store. A value that is no
// number selects the first step, as it does in the framework's choice.
void ChoiceParameter::setValue (float newValue)
{
    normalised.store (std::isnan (newValue) ? 0.0f : juce::jlimit (0.0f, 1.0f, newValue));
}

juce::String ChoiceParameter::getText (float normalisedValue, int) const
{
    return choices[juce::roundToInt (convertFrom0to1 (normalisedValue))];
}

float ChoiceParameter::getValueForText (const juce::String& text) const
{
    return convertTo0to1 ((float)choices.indexOf (text));
}
} // namespace reverb::params
