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
} // namespace

// The kit's default options are the workspace's: four registers, 64 undo
// steps and four settle ticks of the workspace's 10 Hz ticks.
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
    parameters.state.addListener (this);
}

Workspace::~Workspace()
{
    parameters.state.removeListener (this);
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
    const auto next = completed (paramtree::normalised (state));
    if (keepingValues)
    {
        adoptAllButValues (next);
        return;
    }
    parameters.replaceState (next);

    // The framework leaves a switch or choice alone when its step stays the
    // same, whatever normalised value a host gave it: a restored state puts
    // every stepped parameter on its exact step, or on the host's value that
    // the restored block kept for it.
    const hostvalues::Values none;
    const auto& kept = restoringHostValues != nullptr ? *restoringHostValues : none;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            ranged != nullptr && ranged->isDiscrete() && parameters.getParameter (ranged->paramID) == ranged)
        {
            const auto exact = ranged->convertTo0to1 (parameters.getRawParameterValue (ranged->paramID)->load());
            settleStep (*ranged, hostvalues::target (*ranged, exact, kept));
        }
}

// The values are in force already, and a host or the audio thread may move
// any of them meanwhile. The framework's replaceState would set every value
// that differs from the state's, undoing such a move, and a VST3 host takes the
// change for an edit of the plug-in's own that it hands back on its next save
// or restore. So the tree takes the rest in place: its properties (the
// preset's name and file), the preset's reference, and children that no
// parameter reads; the children the parameters read stay as they are.
void Workspace::adoptAllButValues (const juce::ValueTree& state)
{
    const auto readByAParameter = [this] (const juce::ValueTree& child) {
        return parameters.getParameter (child[stateIds().id].toString()) != nullptr;
    };

    const juce::ScopedLock sl (treeEdit);
    auto& tree = parameters.state;
    tree.copyPropertiesFrom (state, nullptr);
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (! readByAParameter (tree.getChild (i)))
            tree.removeChild (i, nullptr);
    for (const auto& child : state)
        if (! readByAParameter (child))
            tree.appendChild (child.createCopy(), nullptr);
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

void Workspace::tick()
{
    if (! stillSinceLastTick())
    {
        history.tick();
        refreshCache();
    }
    refreshWetOnly();
}

// Nothing moved since the last full tick (values, the parameter tree, the
// history), that tick left the history at rest and built the cache: this
// tick would capture, compare and build the same again.
bool Workspace::stillSinceLastTick()
{
    const bool valuesMoved = watch.moved();
    const int generationNow = generation.load();
    const int treeNow = treeChanges.load();
    const bool still = ! valuesMoved && generationNow == tickedGeneration && treeNow == tickedTreeChanges &&
                       history.isAtRest() && cacheCurrent;
    tickedGeneration = generationNow;
    tickedTreeChanges = treeNow;
    return still;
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
    ++builds;
    const juce::ScopedLock sl (lock);
    cacheCurrent = pendingRestores == 0;
    if (cacheCurrent)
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

// Only the message thread edits the tree in place, so a copy made there needs
// no lock of ours; taking none there also keeps a listener that saves while
// the framework holds its lock of the tree from waiting on a host thread that
// waits for that very lock.
juce::ValueTree Workspace::copyParameterTree()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        return parameters.copyState();
    const juce::ScopedLock sl (treeEdit);
    return parameters.copyState();
}

void Workspace::getState (juce::MemoryBlock& destination)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        refreshCache();

    // Everything that takes the parameter tree's lock comes before our lock,
    // never inside it: the message thread may take them the other way round.
    const auto live = copyParameterTree();
    const auto* bypass = processor.getBypassParameter();
    const bool bypassed = bypass != nullptr && bypass->getValue() >= 0.5f;

    if (pendingState (destination))
        return;

    juce::ValueTree tree;
    {
        const juce::ScopedLock sl (lock);
        tree = cache.createCopy();
    }

    const auto marked = withHostValues (live);
    for (auto child : tree)
        historytree::replaceLive (child, marked.createCopy());

    const auto& ids = stateIds();
    if (bypass != nullptr)
        tree.setProperty (ids.bypass, bypassed, nullptr);
    tree.setProperty (ids.mixLock, mixLock.load(), nullptr);
    tree.setProperty (ids.wetOnly, wetOnly.load(), nullptr);

    stateblock::write (tree, destination);
}
} // namespace reverb
