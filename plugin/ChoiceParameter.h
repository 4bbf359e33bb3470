#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace reverb::params
{
/** A choice between named steps that keeps the normalised value a host gave
    it, as the framework's switches do: the step in force is the one that value
    selects, and the host reads back what it set. The framework's own choice
    answers with the step instead, so a host that set a value between two steps
    and reads it back after a restore would disagree with itself.

    Its real value (the framework's raw value, what states and presets store)
    is the step's index, as for the framework's choice. */
class ChoiceParameter final : public juce::RangedAudioParameter
{
public:
    ChoiceParameter (const juce::ParameterID& id, const juce::String& name, const juce::StringArray& choices,
                     int defaultIndex);

    /** The step in force. */
    int getIndex() const noexcept;

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    const juce::StringArray choices;

private:
    float getValue() const override { return normalised.load(); }
    void setValue (float newValue) override;
    float getDefaultValue() const override { return defaultNormalised; }
    int getNumSteps() const override { return choices.size(); }
    bool isDiscrete() const override { return true; }
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;

    const juce::NormalisableRange<float> range;
    const float defaultNormalised;
    std::atomic<float> normalised;
};
} // namespace reverb::params
