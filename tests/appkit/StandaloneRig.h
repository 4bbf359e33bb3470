#pragma once

// A standalone holder on the fake audio device type, with a processor that
// passes its input through, so a block's outputs show what the holder and
// the picker handed the processor.

#include "FakeAudioDevice.h"

#include "appkit/InputPicker.h"
#include "appkit/StandaloneHolder.h"
#include "appkit/StateReceiver.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace test_support
{

// It takes only state blocks that begin with "state", as its own do.
class PassThroughProcessor : public juce::AudioProcessor, public reverb::StateReceiver
{
public:
    PassThroughProcessor();

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;
    void prepareToPlay (double, int block) override { preparedBlock = block; }
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override;

    const juce::String getName() const override { return "PassThrough"; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& block) override { block.append ("state", 5); }
    void setStateInformation (const void* data, int size) override { receiveState (data, (size_t)size); }
    bool receiveState (const void* data, size_t size) override;

    juce::MemoryBlock state; // the last block taken

    int preparedBlock = 0;
    int largestBlock = 0;
    int blocks = 0;
};

struct StandaloneRig
{
    using Interfaces = std::vector<FakeAudioDeviceType::Interface>;
    using Inputs = std::vector<std::vector<float>>;
    using Picker = quorvane::appkit::standalone_inputs_held::StandaloneInputs::Picker;

    explicit StandaloneRig (Interfaces interfaces, std::function<bool (const juce::BigInteger&)> refuse = {});
    ~StandaloneRig();

    // The one picker of the process, keeping its choices in `choices`.
    Picker& startPicker (bool enableAllOnFirstUse = true);

    // Opens another of the fake interfaces, as the audio settings would.
    void use (const juce::String& interfaceName);

    // One device block through the device manager, holder and processor.
    const Inputs& render (const Inputs& inputs, int sampleCount);

    FakeAudioDevice& device() { return *type->live; }
    PassThroughProcessor& processor() { return static_cast<PassThroughProcessor&> (*holder->processor); }

    juce::PropertySet programSettings; // the holder's own
    juce::PropertySet choices;         // the shared settings the picker writes
    FakeAudioDeviceType* type = nullptr;
    std::unique_ptr<juce::StandalonePluginHolder> holder;
};

// Constant inputs: interface channel k plays values[k].
StandaloneRig::Inputs constants (std::initializer_list<float> values);

} // namespace test_support
