#pragma once

#include "analysis/DecayProbe.h"
#include "appkit/UpdateChecker.h"
#include "engine/ReverbCore.h"
#include "plugin/DspLoad.h"
#include "plugin/HostWake.h"
#include "plugin/LifetimeLock.h"
#include "plugin/LoopPlayer.h"
#include "plugin/MeterFeed.h"
#include "plugin/ParameterBinding.h"
#include "plugin/Settings.h"
#include "appkit/StateReceiver.h"
#include "plugin/Workspace.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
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

enum class TransportState : std::int32_t
{
    None = 0,
    Stopped = 1,
    Playing = 2
};

/** The effect as the framework sees it; every deliverable creates one through
    createPluginFilter and owns it until the host unloads the instance.
    Aligned to 64 bytes for the core's and the rings' sake; plain new and
    delete through the virtual destructor honour the alignment.

    Members are destroyed in reverse order, which gives the shutdown order:
    the update checker stops its thread (within its bound) while the
    settings it writes still exist, then the settings reference goes, and
    only then the decay probe waits for its renders, which cannot be
    cancelled. The editor reads the service members directly. */
class alignas (64) ReverbProcessor : private LifetimeLock,
                                     public juce::AudioProcessor,
                                     public StateReceiver,
                                     public HostWake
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
    bool receiveState (const void* data, size_t size) override;
    /** A started test loop asks the host to process again. */
    void setWakeRequest (std::function<void()> request) override { loopPlayer.onStart = std::move (request); }

    /** Every test loop file directly inside the folders (see reverb::findLoops). */
    static juce::Array<juce::File> findLoops (const juce::Array<juce::File>& folders);

    /** Crossfades between processed and dry audio while bypass changes. */
    static void crossfadeBypass (BypassFade& fade, float* const* out, const float* const* dry, int channels, int n,
                                 bool bypass) noexcept;

    juce::AudioProcessorValueTreeState parameters;
    juce::AudioParameterBool* bypassParameter = nullptr;
    MeterFeed meters;
    Workspace workspace { *this, parameters };
    LoopPlayer loopPlayer;
    LoopList loopFiles { loopFolders (juce::File::getSpecialLocation (juce::File::userHomeDirectory)) };
    DspLoad dspLoad;
    DecayProbe decayProbe;
    std::shared_ptr<Settings> settings;
    quorvane::appkit::UpdateChecker updateChecker;

protected:
    /** Lets a test change the update checker's configuration (for example
        its transport) before the checker is built; the product passes none. */
    using CheckerSetup = std::function<void (quorvane::appkit::UpdateChecker::Config&)>;
    explicit ReverbProcessor (const CheckerSetup& adjustChecker);

private:
    quorvane::appkit::UpdateChecker::Config checkerConfig (const CheckerSetup& adjustChecker);
    void renderLoop (juce::AudioBuffer<float>& buffer, int ins, int n) noexcept;

    void restartTail (const quorvane::space::engines::EngineParams& params) noexcept;
    void addTailFade (float* left, float* right, int n) noexcept;
    TransportState hostTransport() const;
    void processChunks (juce::AudioBuffer<float>& buffer, int ins, int outs,
                        const quorvane::space::engines::EngineParams& params, bool bypass, bool editorsOpen,
                        StageTimes& times) noexcept;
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
