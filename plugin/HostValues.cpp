#include "plugin/HostValues.h"

#include "plugin/ParameterTree.h"
#include "plugin/StateIds.h"

namespace reverb::hostvalues
{
namespace
{
bool isStepped (const juce::RangedAudioParameter& p) { return p.isDiscrete() || p.isBoolean(); }

float exactStep (const juce::RangedAudioParameter& p, float normalised)
{
    return p.convertTo0to1 (p.convertFrom0to1 (normalised));
}
} // namespace

void mark (juce::ValueTree& live, juce::AudioProcessor& processor, const juce::AudioProcessorValueTreeState& parameters)
{
    const auto& ids = stateIds();
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr || parameters.getParameter (ranged->paramID) != ranged || ! isStepped (*ranged))
            continue;
        const float value = ranged->getValue();
        if (value == exactStep (*ranged, value))
            continue;
        auto child = live.getChildWithProperty (ids.id, ranged->paramID);
        if (child.isValid())
            child.setProperty (ids.hostValue, (double)value, nullptr);
    }
}

Values take (juce::ValueTree& live)
{
    const auto& ids = stateIds();
    Values kept;
    for (auto child : live)
    {
        if (! child.hasProperty (ids.hostValue))
            continue;
        const auto number = paramtree::finiteNumber (child[ids.hostValue]);
        if (number && *number >= 0.0 && *number <= 1.0)
            kept.push_back ({ child[ids.id].toString(), (float)*number });
        child.removeProperty (ids.hostValue, nullptr);
    }
    return kept;
}

float target (const juce::RangedAudioParameter& parameter, float exact, const Values& kept)
{
    // The framework binds a parameter to the last child with its id.
    for (auto k = kept.rbegin(); k != kept.rend(); ++k)
        if (k->id == parameter.paramID)
            return exactStep (parameter, k->normalised) == exact ? k->normalised : exact;
    return exact;
}
} // namespace reverb::hostvalues
