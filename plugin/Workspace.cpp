#include "plugin/Workspace.h"

#include "appkit/HistoryTree.h"
#include "plugin/ParameterTree.h"
#include "plugin/StateBlock.h"
#include "plugin/StateIds.h"

namespace reverb
{
using quorvane::appkit::CompareHistory;
namespace historytree = quorvane::appkit::historytree;

namespace
{
constexpr int stateVersion = 1;

// A copy of a history tree from outside that the history may take: its live
// state and register snapshots checked and their values made numbers.
// Snapshots that fail the check are left empty; an invalid tree when the live
// state fails it.
juce::ValueTree screenedWorkspace (const juce::ValueTree& workspace)
{
    auto copy = workspace.createCopy();
    const auto live = historytree::liveState (copy);
    if (! paramtree::isAcceptable (live))
        return {};

    historytree::replaceLive (copy, paramtree::normalised (live));
    historytree::replaceSnapshots (copy, [] (const juce::ValueTree& state) {
        return paramtree::isAcceptable (state) ? paramtree::normalised (state) : juce::ValueTree();
    });
    return copy;
}
} // namespace

// Applies a state block that arrived on another thread, on the message thread,
// if the workspace still exists by then.
class Workspace::RestoreCall : public juce::CallbackMessage
{
public:
    RestoreCall (Workspace& w, juce::ValueTree t, uint64_t s) : workspace (&w), tree (std::move (t)), sequence (s) {}

    void messageCallback() override
    {
        if (auto* w = workspace.get())
            w->applyState (tree, sequence);
    }

private:
    juce::WeakReference<Workspace> workspace;
    juce::ValueTree tree;
    uint64_t sequence;
};

// The kit's default options are the workspace's: four registers, 64 undo
// steps and four settle ticks of the 10 Hz timer.
Workspace::Workspace (juce::AudioProcessor& p, juce::AudioProcessorValueTreeState& tree)
    : processor (p), parameters (tree), history (
                                            CompareHistory::Options {}, [this] { return captureParameters(); },
                                            [this] (const juce::ValueTree& state) { restoreParameters (state); })
{
    // Every change of the history is one the editor must show.
    history.onChange = [this] (CompareHistory::Reason) { generation.fetch_add (1); };
    history.onNotify = [this] { generation.fetch_add (1); };

    // Creates the weak-reference master here, on the message thread, so that
    // host threads posting restores only ever read it.
    juce::WeakReference<Workspace> self (this);

    auto first = buildStateTree();
    {
        const juce::ScopedLock sl (lock);
        if (pendingRestores == 0)
            cache = first;
    }
    startTimerHz (10);
}

Workspace::~Workspace()
{
    stopTimer();
    masterReference.clear();
}

juce::ValueTree Workspace::captureParameters() const { return parameters.copyState(); }

void Workspace::restoreParameters (const juce::ValueTree& state)
{
    // Last line of defence: a tree that is no parameter state is never made live.
    if (! paramtree::isAcceptable (state))
    {
        jassertfalse;
        return;
    }
    parameters.replaceState (completed (paramtree::normalised (state)));
}

// The framework gives a parameter missing from a new state a child without a
// value; a later capture then carries no value for it, and restoring that
// capture would reset the parameter to its default. Missing parameters keep
// their current value, written out.
juce::ValueTree Workspace::completed (juce::ValueTree state) const
{
    const auto& ids = stateIds();
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr || parameters.getParameter (ranged->paramID) != ranged)
            continue;
        if (state.getChildWithProperty (ids.id, ranged->paramID).isValid())
            continue;
        juce::ValueTree child (ids.param);
        child.setProperty (ids.id, ranged->paramID, nullptr);
        child.setProperty (ids.value, (double)ranged->convertFrom0to1 (ranged->getValue()), nullptr);
        state.appendChild (child, nullptr);
    }
    return state;
}

void Workspace::timerCallback()
{
    history.tick();
    refreshCache();
    refreshWetOnly();
}

juce::ValueTree Workspace::buildStateTree() const
{
    juce::ValueTree root (stateIds().reverbState);
    root.setProperty (stateIds().version, stateVersion, nullptr);
    root.appendChild (history.toTree(), nullptr);
    return root;
}

void Workspace::refreshCache()
{
    auto tree = buildStateTree();
    const juce::ScopedLock sl (lock);
    if (pendingRestores == 0)
        cache = tree;
}

bool Workspace::setMixLock (bool on)
{
    const bool previous = mixLock.exchange (on);
    if (previous != on)
        generation.fetch_add (1);
    return previous;
}

bool Workspace::setWetOnly (bool on)
{
    const bool previous = wetOnly.exchange (on);
    if (previous != on)
        generation.fetch_add (1);
    refreshWetOnly();
    return previous;
}

bool Workspace::refreshWetOnly()
{
    const bool effective = wetOnlyAvailable != nullptr && wetOnlyAvailable() && wetOnly.load();
    wetOnlyEffective.exchange (effective);
    return effective;
}

void Workspace::getState (juce::MemoryBlock& destination)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        refreshCache();

    // Everything that takes the parameter tree's lock comes before our lock,
    // never inside it: the message thread may take them the other way round.
    const auto live = parameters.copyState();
    const auto* bypass = processor.getBypassParameter();
    const bool bypassed = bypass != nullptr && bypass->getValue() >= 0.5f;

    juce::ValueTree tree;
    {
        const juce::ScopedLock sl (lock);
        if (pendingRestores >= 1)
        {
            // A state handed in but not yet applied is handed back unchanged.
            destination = pendingBytes;
            return;
        }
        tree = cache.createCopy();
    }

    for (auto child : tree)
        historytree::replaceLive (child, live.createCopy());

    const auto& ids = stateIds();
    if (bypass != nullptr)
        tree.setProperty (ids.bypass, bypassed, nullptr);
    tree.setProperty (ids.mixLock, mixLock.load(), nullptr);
    tree.setProperty (ids.wetOnly, wetOnly.load(), nullptr);

    stateblock::write (tree, destination);
}

void Workspace::restore (const void* data, size_t size)
{
    auto tree = stateblock::read (data, size);
    if (! tree.isValid())
        return;

    uint64_t sequence;
    {
        const juce::ScopedLock sl (lock);
        pendingBytes.replaceAll (data, size);
        ++pendingRestores;
        sequence = ++latestRestore;
    }

    // A restore that arrives from inside a history operation (a host reacting
    // to a parameter change) waits for it to end rather than being dropped.
    if (juce::MessageManager::existsAndIsCurrentThread() && ! history.isBusy())
        applyState (tree, sequence);
    else
        post (tree, sequence);
}

void Workspace::post (const juce::ValueTree& tree, uint64_t sequence)
{
    if ((new RestoreCall (*this, tree, sequence))->post())
        return;

    // No message loop will run it (none exists, or it is quitting): the block
    // no longer counts as pending, so that saving returns the live state.
    const juce::ScopedLock sl (lock);
    --pendingRestores;
}

void Workspace::applyState (const juce::ValueTree& tree, uint64_t sequence)
{
    if (history.isBusy())
    {
        post (tree, sequence);
        return;
    }

    // Only the newest block is applied: an older one posted from a host thread
    // must not overwrite a newer one that was applied on the message thread.
    bool newest;
    {
        const juce::ScopedLock sl (lock);
        newest = sequence == latestRestore;
    }
    if (newest)
        applyTree (tree);

    auto built = buildStateTree();
    {
        const juce::ScopedLock sl (lock);
        if (--pendingRestores == 0)
            cache = built;
    }
    generation.fetch_add (1);
}

void Workspace::applyTree (const juce::ValueTree& source)
{
    if (stateblock::deeperThan (source, stateblock::maxDepth))
        return;

    const auto& ids = stateIds();
    auto tree = source.createCopy();
    migrateLegacy (tree, 0);
    stripObsolete (tree);

    if (tree.hasType (ids.reverbState))
    {
        for (const auto& child : tree)
        {
            auto workspace = screenedWorkspace (child);
            if (! workspace.isValid())
                continue;
            // Stop at the first state applied, also one of a newer schema, so
            // that a later child never overwrites it.
            const auto result = history.restoreFrom (workspace);
            if (result == CompareHistory::RestoreResult::Restored ||
                result == CompareHistory::RestoreResult::RestoredNewerSchema)
                break;
        }
        applySwitches (tree, true);
    }
    else if (tree.hasType (ids.reverb))
    {
        // The older plain format: the parameter state alone.
        if (! paramtree::isAcceptable (tree))
            return;
        {
            CompareHistory::ScopedSuspend suspended (history);
            restoreParameters (tree);
        }
        history.clearHistories();
        applySwitches (tree, false);
    }
}

void Workspace::applySwitches (const juce::ValueTree& tree, bool fromState)
{
    const auto& ids = stateIds();
    auto flag = [&] (const juce::Identifier& name) { return fromState && (bool)tree.getProperty (name, false); };

    if (auto* bypass = processor.getBypassParameter())
    {
        const bool target = flag (ids.bypass);
        if ((bypass->getValue() >= 0.5f) != target)
            bypass->setValueNotifyingHost (target ? 1.0f : 0.0f);
    }
    mixLock.exchange (flag (ids.mixLock));
    wetOnly.exchange (flag (ids.wetOnly));
    refreshWetOnly();
}
} // namespace reverb
