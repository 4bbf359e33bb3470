/*
 * Simulates a sound card whose clock is the caller. The type looks up an interface by name,
 * creates a device and tracks it through live, which the device's constructor sets and its
 * destructor clears, so the type must outlive its devices. A block flows only after open() has
 * fixed the active channels and start() has set a callback; render() then copies the given signals
 * into buffers the device owns, calls the callback on the caller's thread and hands back what it
 * wrote. Closing, reopening and destruction go through stop(), so a running callback is told
 * before the state changes.
 */
#include "FakeAudioDevice.h"

namespace test_support
{

FakeAudioDevice::FakeAudioDevice (FakeAudioDeviceType& owner, const juce::String& deviceName, int inputs)
    : juce::AudioIODevice (deviceName, "Fake"), type (owner), inputCount (inputs)
{
    type.live = this;
}

FakeAudioDevice::~FakeAudioDevice()
{
    close();
    // When a newer device was made before this one went, live already points to the newer one and
    // must stay.
    if (type.live == this)
        type.live = nullptr;
}

juce::StringArray FakeAudioDevice::getInputChannelNames()
{
    juce::StringArray names;
    for (int i = 0; i < inputCount; ++i)
        names.add ("In " + juce::String (i + 1));
    return names;
}

juce::String FakeAudioDevice::open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate,
                                    int size)
{
    close();
    auto wanted = inputs;
    // Clears the bits past the last input before refuse sees them: with 2 inputs and bits 0 to 4
    // requested, 3 bits from bit 2 on are cleared. render() relies on this, as it fills one slot
    // for each active bit below inputCount.
    wanted.setRange (inputCount, juce::jmax (0, wanted.getHighestBit() + 1 - inputCount), false);
    if (type.refuse && type.refuse (wanted))
        return "The interface refused these inputs";

    activeInputs = wanted;
    activeOutputs = outputs;
    activeOutputs.setRange (2, juce::jmax (0, activeOutputs.getHighestBit() - 1), false);
    sampleRate = rate > 0 ? rate : 48000.0;
    bufferSize = size > 0 ? size : 256;
    opened = true;
    // Counts successful opens; a refused one returns earlier and leaves the device closed.
    ++type.openCount;
    return {};
}

void FakeAudioDevice::close()
{
    stop();
    opened = false;
}

void FakeAudioDevice::start (juce::AudioIODeviceCallback* newCallback)
{
    if (! opened || newCallback == nullptr)
        return;
    // The old holder hears that it is stopped before the new one prepares. The callback is stored
    // after audioDeviceAboutToStart() returns, so isPlaying() is still false during that call.
    stop();
    newCallback->audioDeviceAboutToStart (this);
    callback = newCallback;
}

void FakeAudioDevice::stop()
{
    // The pointer is cleared before the holder is told, so a nested stop() finds nothing to do and
    // a repeated one sends no second notice.
    if (auto* old = std::exchange (callback, nullptr))
        old->audioDeviceStopped();
}

const std::vector<std::vector<float>>& FakeAudioDevice::render (const std::vector<std::vector<float>>& inputs, int n)
{
    // The device's arrays hold its active channels in ascending order.
    const auto channels = (size_t)activeInputs.countNumberOfSetBits();
    in.resize (channels);
    out.resize ((size_t)activeOutputs.countNumberOfSetBits());
    size_t slot = 0;
    for (int k = 0; k < inputCount; ++k)
    {
        if (! activeInputs[k])
            continue;
        // Slots are packed: with inputs 2 and 5 active, in[0] gets interface channel 2 and in[1]
        // gets channel 5.
        auto& channel = in[slot++];
        channel.resize ((size_t)n);
        const auto* given = k < (int)inputs.size() && ! inputs[(size_t)k].empty() ? &inputs[(size_t)k] : nullptr;
        // Past its end a signal holds its last sample, so { 0.5 } plays as a constant; a missing
        // or empty one is silence.
        for (int i = 0; i < n; ++i)
            channel[(size_t)i] = given == nullptr ? 0.0f : (*given)[(size_t)juce::jmin (i, (int)given->size() - 1)];
    }
    for (auto& channel : out)
        channel.assign ((size_t)n, -9.0f); // a holder must write every output

    // The pointers are taken anew for each block, because resizing the channels may have moved
    // their data.
    inPointers.resize (in.size());
    outPointers.resize (out.size());
    for (size_t c = 0; c < in.size(); ++c)
        inPointers[c] = in[c].data();
    for (size_t c = 0; c < out.size(); ++c)
        outPointers[c] = out[c].data();

    if (callback != nullptr)
        callback->audioDeviceIOCallbackWithContext (inPointers.data(), (int)inPointers.size(), outPointers.data(),
                                                    (int)outPointers.size(), n, {});
    // Refers to the device's own buffer, which the next render() overwrites.
    return out;
}

//==============================================================================
FakeAudioDeviceType::FakeAudioDeviceType (std::vector<Interface> list)
    : juce::AudioIODeviceType ("Fake"), interfaces (std::move (list))
{}

juce::StringArray FakeAudioDeviceType::getDeviceNames (bool) const
{
    juce::StringArray names;
    for (const auto& i : interfaces)
        names.add (i.name);
    return names;
}

int FakeAudioDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool) const
{
    return device != nullptr ? getDeviceNames (false).indexOf (device->getName()) : -1;
}

juce::AudioIODevice* FakeAudioDeviceType::createDevice (const juce::String& outputName, const juce::String& inputName)
{
    // Inputs and outputs share one list of names, so the output name decides and the input name
    // counts when it is empty.
    const auto name = outputName.isNotEmpty() ? outputName : inputName;
    for (const auto& i : interfaces)
        if (i.name == name)
            return new FakeAudioDevice (*this, i.name, i.inputs);
    return nullptr;
}

} // namespace test_support
