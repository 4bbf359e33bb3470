// The heap calls of the audio thread through the VST3 module, hosted by the
// framework's own VST3 hosting, for 10 s of audio at 48 kHz with parameter
// changes, bypass changes, a playing transport and an open editor.
//
// The framework's VST3 client copies the channel mapping of every input bus
// once per block (juce_VST3Common.h, `const auto mapping = map[busIndex];`),
// one malloc and one free for the product's single input bus, whatever the
// host does. Those are the only heap calls allowed: one more is ours.

#include "support/AllocationCounter.h"
#include "support/BareDisplay.h"
#include "support/MessagePump.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

using test_support::AllocationCount;

namespace
{
[[maybe_unused]] const bool prepared = test_support::useDisplayOfItsOwn() && (test_support::prepareBareDisplay(), true);

constexpr double rate = 48000.0;
constexpr int blockSize = 480;
constexpr int blocks = 1000; // 10 s
// The client's copies of the input bus's channel mapping.
constexpr long clientHeapCallsPerBlock = 1;

std::unique_ptr<juce::AudioPluginInstance> load (const juce::AudioChannelSet& input)
{
    const auto bundle = juce::File (TARNWICK_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    if (types.size() != 1)
        return nullptr;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], rate, blockSize, error);
    if (instance == nullptr)
        return nullptr;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    if (! instance->setBusesLayout (layout))
        return nullptr;
    instance->prepareToPlay (rate, blockSize);
    return instance;
}

// A host's play head that says playing from the 200th block on.
struct PlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (block >= 200);
        info.setTimeInSamples ((juce::int64)block * blockSize);
        info.setBpm (120.0);
        return info;
    }
    int block = 0;
};
} // namespace

class Vst3Realtime : public ::testing::TestWithParam<bool>
{};

TEST_P (Vst3Realtime, TheAudioThreadMakesNoHeapCallsBeyondTheClients)
{
    const auto input = GetParam() ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    auto plugin = load (input);
    ASSERT_NE (plugin, nullptr);
    PlayHead head;
    plugin->setPlayHead (&head);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    testing_support::pumpMessages (200);

    auto& parameters = plugin->getParameters();
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const auto fill = [&] {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, (float)((i * (ch + 3)) % 97) / 97.0f - 0.5f);
    };
    fill();
    plugin->processBlock (buffer, midi);

    long allocations = 0, releases = 0;
    for (int b = 0; b < blocks; ++b)
    {
        head.block = b;
        // The host's edits reach the plug-in with the next block.
        if (b % 10 == 0)
            parameters[(b / 10) % (parameters.size() - 1)]->setValue ((float)(b % 7) / 6.0f);
        if (b % 150 == 0)
            bypass->setValue (bypass->getValue() < 0.5f ? 1.0f : 0.0f);
        fill();
        {
            AllocationCount count;
            plugin->processBlock (buffer, midi);
            allocations += count.allocations();
            releases += count.releases();
        }
        if (b % 30 == 0)
            testing_support::drainMessages();
    }
    EXPECT_EQ (allocations, clientHeapCallsPerBlock * blocks);
    EXPECT_EQ (releases, clientHeapCallsPerBlock * blocks);

    editor.reset();
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Inputs, Vst3Realtime, ::testing::Values (false, true),
                          [] (const auto& test) { return std::string (test.param ? "Mono" : "Stereo"); });
