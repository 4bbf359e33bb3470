#include "plugin/ReverbProcessor.h"

namespace reverb
{
ReverbProcessor::ReverbProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

juce::AudioProcessorEditor* ReverbProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}
} // namespace reverb

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new reverb::ReverbProcessor();
}
