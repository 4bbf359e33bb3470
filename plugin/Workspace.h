#pragma once

#include "appkit/CompareHistory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace reverb
{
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

    // Switches saved with the state.
    bool setMixLock (bool on);
    bool setWetOnly (bool on);
    bool refreshWetOnly();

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

private:
    class RestoreCall;

    juce::ValueTree captureParameters() const;
    void restoreParameters (const juce::ValueTree& state);
    juce::ValueTree completed (juce::ValueTree state) const;
    void onHistoryChanged (quorvane::appkit::CompareHistory::Reason);
    void onHistoryNotify();

    void timerCallback() override;
    void refreshCache();

    void post (const juce::ValueTree& tree, uint64_t sequence);
    void applyState (const juce::ValueTree& tree, uint64_t sequence);
    void applyTree (const juce::ValueTree& tree);
    void applySwitches (const juce::ValueTree& tree, bool fromState);

    // Guards cache, pendingBytes, pendingRestores and latestRestore.
    juce::CriticalSection lock;
    juce::ValueTree cache;         // the last built state tree
    juce::MemoryBlock pendingBytes; // the last block received
    int pendingRestores = 0;       // blocks received, not yet applied
    uint64_t latestRestore = 0;    // sequence number of the newest block received

    JUCE_DECLARE_WEAK_REFERENCEABLE (Workspace)
    JUCE_DECLARE_NON_COPYABLE (Workspace)
};
} // namespace reverb
