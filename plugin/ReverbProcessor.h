#pragma once

#include "plugin/DspLoad.h"
#include "engine/ReverbCore.h"
#include "plugin/LifetimeLock.h"
#include "plugin/MeterFeed.h"
#include "plugin/ParameterBinding.h"
#include "plugin/Settings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace reverb
{
/** Progress of a bypass crossfade: 0 = effect fully in, `length` = fully bypassed. */
struct BypassFade
{
    std::int32_t length = 960;
    std::int32_t position = 0;
};

enum class TransportState : std::int32_t { None = 0, Stopped = 1, Playing = 2 };

/** The effect as the framework sees it; every deliverable creates one through
    createPluginFilter and owns it until the host unloads the instance.
    Aligned to 64 bytes for the core's and the rings' sake; plain new and
    delete through the virtual destructor honour the alignment. */
class alignas (64) ReverbProcessor : private LifetimeLock, public juce::AudioProcessor
{
public:
    ReverbProcessor();
    ~ReverbProcessor() override;

    const juce::String getName() const override { return "Reverb"; }

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;
    double getTailLengthSeconds() const override;
    void reset() override;
    juce::AudioProcessorParameter* getBypassParameter() const override { return bypassParameter; }

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Crossfades between processed and dry audio while bypass changes. */
    static void crossfadeBypass (BypassFade& fade, float* const* out, const float* const* dry,
                                 int channels, int n, bool bypass) noexcept;

    juce::AudioProcessorValueTreeState parameters;
    juce::AudioParameterBool* bypassParameter = nullptr;
    MeterFeed meters;
    DspLoad dspLoad;
    std::shared_ptr<Settings> settings;

private:
    void restartTail (const quorvane::space::engines::EngineParams& params) noexcept;
    void addTailFade (float* left, float* right, int n) noexcept;
    TransportState hostTransport() const;
    void processChunks (juce::AudioBuffer<float>& buffer, int ins, int outs,
                        const quorvane::space::engines::EngineParams& params,
                        bool bypass, bool editorsOpen, StageTimes& times) noexcept;
    void snapshotRings (StageTimes& times) noexcept;

    params::Pointers pointers;
    quorvane::space::engines::ReverbCore core;

    std::vector<float> midTap, sideTap, dryLeft, dryRight;
    BypassFade bypassFade;
    bool prepared = false;
    std::atomic<bool> resetRequested { false };
    TransportState transportState = TransportState::None;
    std::vector<float> tailLeft, tailRight, silence;
    std::int32_t tailLength = 0;
    std::int32_t tailFadePosition = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbProcessor)
};

} // namespace reverb
