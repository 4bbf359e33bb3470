#pragma once

// An audio device type for tests, with no sound card behind it: each
// interface has a name and a number of inputs and two outputs, opens at
// 48 kHz with 256-sample blocks, and runs a block only when a test asks.
// The type can refuse to open chosen input sets, as a busy or picky
// interface would.

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <vector>

namespace test_support
{

class FakeAudioDeviceType;

class FakeAudioDevice : public juce::AudioIODevice
{
public:
    FakeAudioDevice (FakeAudioDeviceType& type, const juce::String& deviceName, int inputs);
    ~FakeAudioDevice() override;

    juce::StringArray getOutputChannelNames() override { return { "Out 1", "Out 2" }; }
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256, 512 }; }
    int getDefaultBufferSize() override { return 256; }

    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double sampleRate,
                       int bufferSize) override;
    void close() override;
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }

    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    // Runs one block: interface channel k plays inputs[k] (a constant when
    // the vector is shorter than the block); returns the two outputs.
    // Buffers are kept, so a block of the same shape allocates nothing here.
    const std::vector<std::vector<float>>& render (const std::vector<std::vector<float>>& inputs, int sampleCount);

private:
    FakeAudioDeviceType& type;
    const int inputCount;
    bool opened = false;
    double sampleRate = 48000.0;
    int bufferSize = 256;
    juce::BigInteger activeInputs, activeOutputs;
    juce::AudioIODeviceCallback* callback = nullptr;
    std::vector<std::vector<float>> in, out;
    std::vector<const float*> inPointers;
    std::vector<float*> outPointers;
};

class FakeAudioDeviceType : public juce::AudioIODeviceType
{
public:
    struct Interface
    {
        juce::String name;
        int inputs;
    };

    explicit FakeAudioDeviceType (std::vector<Interface> interfaces);

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override;

    // When set and true for the requested inputs, open() fails.
    std::function<bool (const juce::BigInteger& inputs)> refuse;

    // The device that exists now, if any.
    FakeAudioDevice* live = nullptr;
    int openCount = 0;

private:
    std::vector<Interface> interfaces;
};

} // namespace test_support
