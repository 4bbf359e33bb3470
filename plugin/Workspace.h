#pragma once

#include "appkit/CompareHistory.h"
#include "presets/PresetSchema.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace reverb
{
enum class PresetKind : int
{
    None = 0,
    Default = 1,
    Factory = 2,
    User = 3
};

// The preset the parameters were last loaded from or saved as.
struct PresetInfo
{
    PresetKind kind = PresetKind::None;
    int32_t factoryIndex = -1;
    juce::String name;
};

// Keeper of the plug-in state beyond the bare parameter values: the compare
// history with its registers, the mix-lock and wet-only switches, the change
// counter the editor polls, and the state block that hosts store and hand back.
//
// Threads: getState and restore may be called on any thread; everything that
// touches the history or the parameter tree runs on the message thread.
class Workspace : private juce::Timer
{
public:
    Workspace (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters);
    ~Workspace() override;

    // The state block (any thread).
    void getState (juce::MemoryBlock& destination);
    void restore (const void* data, size_t size);

    // The state tree as the state block carries it: "ReverbState" with the
    // history's tree as its only child. Message thread.
    juce::ValueTree buildStateTree() const;

    // Switches saved with the state; each returns the previous value.
    bool setMixLock (bool on);
    bool setWetOnly (bool on);
    bool refreshWetOnly();
    bool mixLockEffective() const;

    // Presets (message thread). Every load and save is one step of the
    // active register's history and tags the parameters with a reference.
    PresetInfo currentPreset() const;
    juce::String presetName() const;
    bool isModified() const;

    void loadDefault();
    void loadFactory (int index);
    bool loadUser (const juce::String& name); // false leaves lastError
    // False leaves lastError; a file that another preset owns is replaced
    // only with replaceOther (see presetInTheWay).
    bool saveUser (const juce::String& name, bool replaceOther = false);
    bool deleteUser (const juce::String& name);
    bool reload();

    // The user presets' folder, created when missing, and the names of the
    // presets in it in natural order. A listed name loads and deletes the
    // very file it was listed from.
    static juce::File presetFolder();
    static juce::StringArray userPresetNames();
    // The listed name of another preset whose file saving under `name`
    // would replace ("AB" for "A:B"), so that the editor can ask; else empty.
    static juce::String presetInTheWay (const juce::String& name);

    // Migration steps of a restored state.
    static void migrateLegacy (juce::ValueTree& tree, int inheritedModeIndex);
    static void stripObsolete (juce::ValueTree& tree);

private:
    // Declared before the history, which captures the parameters while it is built.
    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;

public:
    quorvane::appkit::CompareHistory history;

    // Installed by the processor: whether the options show the mix-lock and
    // wet-only buttons. A hidden button's function is off.
    std::function<bool()> mixLockAvailable;
    std::function<bool()> wetOnlyAvailable;
    std::atomic<bool> wetOnlyEffective { false }; // read by the audio thread

    // Incremented on every change the editor must show.
    std::atomic<int> generation { 0 };

    // Parameter gestures the editor has open.
    int activeGestures = 0;

    std::atomic<bool> mixLock { false };
    std::atomic<bool> wetOnly { false };

    // Why the last user-preset load failed; empty after a successful one.
    juce::String lastError;

private:
    class RestoreCall;

    juce::ValueTree captureParameters() const;
    void restoreParameters (const juce::ValueTree& state);
    juce::ValueTree completed (juce::ValueTree state) const;

    // Steps of the preset operations.
    void writePresetValues (const PresetRecord& record, juce::ValueTree& state, bool keepMix) const;
    static juce::ValueTree withPreset (juce::ValueTree state, const juce::String& name, const juce::String& kind,
                                       const juce::String& file, const PresetRecord* record);
    juce::ValueTree defaultState() const;
    float currentValue (const juce::String& id) const;
    double defaultValue (const juce::String& id) const;

    void timerCallback() override;
    void refreshCache();

    void post (const juce::ValueTree& tree, uint64_t sequence);
    void applyState (const juce::ValueTree& tree, uint64_t sequence);
    void applyTree (const juce::ValueTree& tree);
    void applySwitches (const juce::ValueTree& tree, bool fromState);

    // Guards cache, pendingBytes, pendingRestores and latestRestore.
    juce::CriticalSection lock;
    juce::ValueTree cache;          // the last built state tree
    juce::MemoryBlock pendingBytes; // the last block received
    int pendingRestores = 0;        // blocks received, not yet applied
    uint64_t latestRestore = 0;     // sequence number of the newest block received

    JUCE_DECLARE_WEAK_REFERENCEABLE (Workspace)
    JUCE_DECLARE_NON_COPYABLE (Workspace)
};
} // namespace reverb
