#include "plugin/ReverbProcessor.h"

#include "plugin/ParameterLayout.h"

#include <algorithm>

namespace reverb
{
ReverbProcessor::ReverbProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "Reverb", params::layout()),
      settings (Settings::shared())
{
    params::bind (pointers, parameters);

    auto bypass = params::makeBypass();
    bypassParameter = bypass.get();
    addParameter (bypass.release());

    releaseLifetimeLock();
}

ReverbProcessor::~ReverbProcessor()
{
    holdLifetimeLock();
}

bool ReverbProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    if (layout.outputBuses.isEmpty() || layout.inputBuses.isEmpty())
        return false;

    const auto in = layout.getMainInputChannelSet();
    return layout.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
           && (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
}

double ReverbProcessor::getTailLengthSeconds() const
{
    const auto p = params::snapshot (pointers);
    return std::clamp ((double) p.decay, 0.25, 10.0) * 2.5 * std::max ((double) p.bass, 1.0) + 0.5;
}

void ReverbProcessor::reset()
{
    resetRequested.store (true);
}

juce::AudioProcessorEditor* ReverbProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

// The bare parameter tree with the bypass switch; the full state block with
// presets and compare registers replaces this.
void ReverbProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    auto tree = parameters.copyState();
    tree.setProperty ("bypass", bypassParameter->get(), nullptr);
    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, destination);
}

void ReverbProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return;

    const bool bypass = tree.getProperty ("bypass", false);
    tree.removeProperty ("bypass", nullptr);
    parameters.replaceState (tree);
    bypassParameter->setValueNotifyingHost (bypass ? 1.0f : 0.0f);
}

} // namespace reverb
