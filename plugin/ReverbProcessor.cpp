#include "plugin/ReverbProcessor.h"

#include "plugin/EditorFactory.h"
#include "plugin/ParameterLayout.h"
#include "plugin/ProductIdentity.h"
#include "plugin/SettingsFile.h"

#include <algorithm>

namespace reverb
{
ReverbProcessor::ReverbProcessor() : ReverbProcessor (CheckerSetup {}) {}

ReverbProcessor::ReverbProcessor (const CheckerSetup& adjustChecker)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "Reverb", params::layout()), settings (Settings::shared()),
      updateChecker (checkerConfig (adjustChecker))
{
    params::bind (pointers, parameters);

    auto bypass = params::makeBypass();
    // The raw pointer is taken before release hands ownership to the processor, which keeps the
    // parameter alive for its own lifetime.
    bypassParameter = bypass.get();
    addParameter (bypass.release());

    // The options menu's "show" switches decide whether mix lock and wet only work.
    workspace.mixLockAvailable = [this] { return settings->file().getBoolValue ("mixLockButton", false); };
    workspace.wetOnlyAvailable = [this] { return settings->file().getBoolValue ("wetOnlyButton", false); };

    releaseLifetimeLock();
}

ReverbProcessor::~ReverbProcessor()
{
    // The member order does the rest: checker, settings reference, probe.
    holdLifetimeLock();
}

// Built after `settings`, so the checker may read the file in its constructor.
quorvane::appkit::UpdateChecker::Config ReverbProcessor::checkerConfig (const CheckerSetup& adjustChecker)
{
    auto config = quorvane::appkit::UpdateChecker::makeConfig (product, versionText);
    config.settings = [this] { return &settings->file(); };
    // The file may have changed on disk since it was opened: read by the same checks.
    config.reloadSettings = [] (juce::PropertiesFile& file) { settingsfile::reread (file); };
    if (adjustChecker)
        adjustChecker (config);
    return config;
}

juce::Array<juce::File> ReverbProcessor::findLoops (const juce::Array<juce::File>& folders)
{
    // The qualifier is needed: without it the name would find this member again and recurse.
    return reverb::findLoops (folders);
}

bool ReverbProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    if (layout.outputBuses.isEmpty() || layout.inputBuses.isEmpty())
        return false;

    // The output must be stereo, but a mono input is accepted too.
    const auto in = layout.getMainInputChannelSet();
    return layout.getMainOutputChannelSet() == juce::AudioChannelSet::stereo() &&
           (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
}

double ReverbProcessor::getTailLengthSeconds() const
{
    const auto p = params::snapshot (pointers);
    // A decay of 2 s with bass at 1 gives 2 * 2.5 * 1 + 0.5 = 5.5 s. Bass below 1 does not shorten
    // the tail, since the low end is then not the longest part.
    return std::clamp ((double)p.decay, 0.25, 10.0) * 2.5 * std::max ((double)p.bass, 1.0) + 0.5;
}

// Only raises an atomic flag, so the call itself touches no audio buffers.
void ReverbProcessor::reset() { resetRequested.store (true); }

juce::AudioProcessorEditor* ReverbProcessor::createEditor()
{
    if (auto make = editorFactory())
        return make (*this);
    return new juce::GenericAudioProcessorEditor (*this);
}

// Hosts may ask for the state or hand one in on any thread; the workspace
// serialises them.
void ReverbProcessor::getStateInformation (juce::MemoryBlock& destination) { workspace.getState (destination); }

void ReverbProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Tested before the cast, because a negative size would become a huge size_t.
    if (sizeInBytes > 0)
        receiveState (data, (size_t)sizeInBytes);
}

bool ReverbProcessor::receiveState (const void* data, size_t size) { return workspace.restore (data, size); }

} // namespace reverb
