#include "StandaloneRig.h"

#include <cstring>

namespace test_support
{

PassThroughProcessor::PassThroughProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo())
                                .withOutput ("Output", juce::AudioChannelSet::stereo()))
{}

bool PassThroughProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto in = layout.getMainInputChannelSet();
    return layout.getMainOutputChannelSet() == juce::AudioChannelSet::stereo() &&
           (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
}

// Leaves the samples as they are, so the input comes out as the output, and records just the block
// count and the largest size.
void PassThroughProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    largestBlock = juce::jmax (largestBlock, buffer.getNumSamples());
    ++blocks;
}

bool PassThroughProcessor::receiveState (const void* data, size_t size)
{
    if (size < 5 || std::memcmp (data, "state", 5) != 0)
        return false;
    state.replaceAll (data, size);
    return true;
}

StandaloneRig::StandaloneRig (Interfaces interfaces, std::function<bool (const juce::BigInteger&)> refuse)
{
    holder = std::make_unique<juce::StandalonePluginHolder> (
        &programSettings, [] { return std::make_unique<PassThroughProcessor>(); },
        [&] (juce::AudioDeviceManager& devices) {
            // Moves out of the constructor's parameters, captured by reference, so this callback
            // may run once and not after the constructor has returned.
            auto fake = std::make_unique<FakeAudioDeviceType> (std::move (interfaces));
            fake->refuse = std::move (refuse);
            type = fake.get();
            devices.addAudioDeviceType (std::move (fake));
        });
    holder->setInputMuted (false);
}

StandaloneRig::~StandaloneRig()
{
    // The picker refers to the holder, so it goes first. Deleting null is harmless when no picker
    // was started.
    delete Picker::current();
    holder = nullptr;
}

StandaloneRig::Picker& StandaloneRig::startPicker (bool enableAllOnFirstUse)
{
    quorvane::appkit::standalone_inputs_held::StandaloneInputs::Config config;
    config.settings = [this] (juce::AudioProcessor&) { return &choices; };
    config.enableAllOnFirstUse = enableAllOnFirstUse;
    // Not owned by the caller: the destructor deletes it through Picker::current().
    return *new Picker (*holder, std::move (config));
}

void StandaloneRig::use (const juce::String& interfaceName)
{
    auto setup = holder->deviceManager.getAudioDeviceSetup();
    setup.inputDeviceName = setup.outputDeviceName = interfaceName;
    setup.useDefaultInputChannels = true;
    holder->deviceManager.setAudioDeviceSetup (setup, true);
}

const StandaloneRig::Inputs& StandaloneRig::render (const Inputs& inputs, int sampleCount)
{
    return device().render (inputs, sampleCount);
}

StandaloneRig::Inputs constants (std::initializer_list<float> values)
{
    StandaloneRig::Inputs inputs;
    for (float v : values)
        inputs.push_back ({ v });
    return inputs;
}

} // namespace test_support
