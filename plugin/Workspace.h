#pragma once

#include "appkit/CompareHistory.h"
#include "appkit/PacedPoll.h"
#include "plugin/HostValues.h"
#include "plugin/ParameterWatch.h"
#include "presets/PresetSchema.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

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
// Threads: getState and restore may be called on any thread. The parameter
// values and switches of a restored block are in force when restore returns;
// everything that touches the history or the parameter tree's structure runs
// on the message thread, at once or posted there.
class Workspace : private juce::ValueTree::Listener
{
public:
    Workspace (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters);
    ~Workspace() override;

    // The state block (any thread). restore answers whether it took the block.
    void getState (juce::MemoryBlock& destination);
    bool restore (const void* data, size_t size);

    // The state tree as the state block carries it: "ReverbState" with the
    // history's tree as its only child. Message thread.
    juce::ValueTree buildStateTree() const;
    // How often the ticks and the message thread's saves rebuilt the tree
    // that host threads' saves start from.
    int cacheBuilds() const noexcept { return builds; }

    // The workspace looks at the parameters ten times a second; an open
    // editor hands it its window's frames to look at (see PacedPoll).
    void frame() { ticks.frame(); }
    int timedTicks() const noexcept { return ticks.timedLooks(); }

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
    void adoptAllButValues (const juce::ValueTree& state);
    juce::ValueTree copyParameterTree();
    juce::ValueTree completed (juce::ValueTree state) const;

    // Steps of the preset operations.
    void writePresetValues (const PresetRecord& record, juce::ValueTree& state, bool keepMix) const;
    static juce::ValueTree withPreset (juce::ValueTree state, const juce::String& name, const juce::String& kind,
                                       const juce::String& file, const PresetRecord* record);
    juce::ValueTree defaultState() const;
    float currentValue (const juce::String& id) const;
    double defaultValue (const juce::String& id) const;

    void tick();
    void refreshCache();
    bool stillSinceLastTick();

    // Any change of the parameter tree beyond the values (a preset's name
    // and reference, a replaced state) counts here.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++treeChanges; }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { ++treeChanges; }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { ++treeChanges; }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { ++treeChanges; }
    void valueTreeRedirected (juce::ValueTree&) override { ++treeChanges; }

    // What the last full tick saw, so that a tick with nothing new skips the
    // capture and the state tree: the cache it would build is the one it holds.
    ParameterWatch watch { processor };
    std::atomic<int> treeChanges { 0 };
    int tickedGeneration = -1, tickedTreeChanges = -1;
    bool cacheCurrent = false;
    int builds = 0;

    // What a state block makes of the workspace, worked out on any thread
    // before anything changes (WorkspaceRestore.cpp).
    struct Restoration
    {
        juce::ValueTree source;  // the block's tree, migrated
        juce::ValueTree history; // the history tree to restore; none for the plain format
        juce::ValueTree live;    // the parameter state that becomes live
        bool plain = false;      // the older format: the parameter state alone
        bool bypass = false, mixLock = false, wetOnly = false;
        hostvalues::Values hostValues; // taken out of live: a host's values between steps
    };
    static std::optional<Restoration> restorationOf (const juce::ValueTree& tree);

    // Any thread: the values and switches put in force at once, and what is in force.
    void applyAtOnce (const Restoration& restoration);
    void applyValues (const juce::ValueTree& live, const hostvalues::Values& hostValues);
    static void settleStep (juce::RangedAudioParameter& parameter, float normalised);
    void applySwitches (bool bypass, bool mixLockOn, bool wetOnlyOn);
    juce::ValueTree withValuesInForce (const juce::ValueTree& live) const;
    juce::ValueTree withHostValues (juce::ValueTree live) const;
    std::vector<float> valuesInForce() const;
    bool pendingState (juce::MemoryBlock& destination);

    uint64_t received (const void* data, size_t size, const Restoration& restoration, bool inForce);
    void post (const Restoration& restoration, uint64_t sequence, bool inForce);
    void applyState (const Restoration& restoration, uint64_t sequence, bool inForce);
    void applyRestoration (const Restoration& restoration, bool inForce);

    // Set while the message thread applies a block whose values are in force
    // already: the parameter tree then takes all of the block but the values.
    bool keepingValues = false;

    // Set while the message thread applies a block's live state: the values
    // between steps that its switches and choices end on.
    const hostvalues::Values* restoringHostValues = nullptr;

    // Held while a restore puts its values in force and while the message
    // thread applies one, so that an older application never overwrites the
    // values of a newer block. Taken before any lock of the framework; the
    // message thread only tries it and posts when it is busy.
    juce::CriticalSection applying;

    // Held while the message thread edits the parameter tree in place and
    // while a host thread copies it. Taken before the framework's lock of the
    // tree, never inside it, and held for nothing that waits.
    juce::CriticalSection treeEdit;

    // Guards cache and everything about the pending blocks.
    juce::CriticalSection lock;
    juce::ValueTree cache;            // the last built state tree
    juce::MemoryBlock pendingBytes;   // the last block received
    Restoration pendingRestoration;   // and what it makes of the workspace
    bool pendingInForce = false;      // its values were put in force at once
    std::vector<float> pendingValues; // the values in force right after that
    int pendingRestores = 0;          // blocks received, not yet applied
    uint64_t latestRestore = 0;       // sequence number of the newest block received

    // Last, so that it stops before anything it looks at goes.
    quorvane::appkit::PacedPoll ticks { 100, [this] { tick(); } };

    JUCE_DECLARE_WEAK_REFERENCEABLE (Workspace)
    JUCE_DECLARE_NON_COPYABLE (Workspace)
};
} // namespace reverb
