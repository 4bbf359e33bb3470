#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace reverb::hostvalues
{
// A host may give a switch or a choice any normalised value, also one between
// two steps; the parameter keeps it, and the step it selects is in force. The
// live state of a saved block carries such a value beside the step, so that a
// restore hands the host back what it set, and host and plug-in agree.

struct Kept
{
    juce::String id;
    float normalised;
};
using Values = std::vector<Kept>;

// Adds to a live parameter state the value of every switch and choice of the
// tree whose normalised value lies off its exact step.
void mark (juce::ValueTree& live, juce::AudioProcessor& processor,
           const juce::AudioProcessorValueTreeState& parameters);

// Takes the marks out of a live state from outside, keeping those that are
// numbers from 0 to 1.
Values take (juce::ValueTree& live);

// The normalised value a switch or choice ends on when a restore puts it on
// the step that exact stands for: the kept value when it selects that step,
// else the exact step.
float target (const juce::RangedAudioParameter& parameter, float exact, const Values& kept);
} // namespace reverb::hostvalues
