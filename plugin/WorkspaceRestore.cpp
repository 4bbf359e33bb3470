// Restoring a state block: what the block makes of the workspace is worked out
// first, on whatever thread the host calls from; its parameter values and
// switches are put in force at once; the history, the registers and the
// parameter tree's structure follow on the message thread.

#include "plugin/Workspace.h"

#include "appkit/HistoryTree.h"
#include "plugin/ParameterTree.h"
#include "plugin/StateBlock.h"
#include "plugin/StateIds.h"

namespace reverb
{
namespace historytree = quorvane::appkit::historytree;

namespace
{
// A copy of a history tree from outside that the history may take: its live
// state and register snapshots checked and their values made numbers.
// Snapshots that fail the check are left empty; an invalid tree when the live
// state fails it.
juce::ValueTree screenedWorkspace (const juce::ValueTree& workspace)
{
    if (! historytree::isHistoryTree (workspace))
        return {};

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

// The framework binds a parameter to the last child that carries its id and
// takes the parameter's default when that child has no value.
std::optional<float> valueFor (const juce::ValueTree& live, const juce::RangedAudioParameter& parameter)
{
    const auto& ids = stateIds();
    std::optional<float> value;
    for (const auto& child : live)
        if (child[ids.id].toString() == parameter.paramID)
            value = child.hasProperty (ids.value) ? (float)child[ids.value]
                                                  : parameter.convertFrom0to1 (parameter.getDefaultValue());
    return value;
}
} // namespace

// Applies a state block that arrived on another thread, on the message thread,
// if the workspace still exists by then.
class Workspace::RestoreCall : public juce::CallbackMessage
{
public:
    RestoreCall (Workspace& w, Restoration r, uint64_t s, bool f)
        : workspace (&w), restoration (std::move (r)), sequence (s), inForce (f)
    {}

    void messageCallback() override
    {
        if (auto* w = workspace.get())
            w->applyState (restoration, sequence, inForce);
    }

private:
    juce::WeakReference<Workspace> workspace;
    Restoration restoration;
    uint64_t sequence;
    bool inForce;
};

// Nothing when the block holds no state to take: then it changes nothing at
// all, its switches included.
std::optional<Workspace::Restoration> Workspace::restorationOf (const juce::ValueTree& block)
{
    Restoration r;
    if (stateblock::deeperThan (block, stateblock::maxDepth))
        return std::nullopt;

    const auto& ids = stateIds();
    r.source = block.createCopy();
    migrateLegacy (r.source, 0);
    stripObsolete (r.source);

    if (r.source.hasType (ids.reverbState))
    {
        // The first history tree that holds a usable live state, also one of a
        // newer schema, so that a later child never overwrites it.
        for (const auto& child : r.source)
        {
            r.history = screenedWorkspace (child);
            if (r.history.isValid())
                break;
        }
        if (! r.history.isValid())
            return std::nullopt;
        // The history holds this very tree: the marks leave both.
        r.live = historytree::liveState (r.history);
        r.hostValues = hostvalues::take (r.live);
        r.bypass = r.source.getProperty (ids.bypass, false);
        r.mixLock = r.source.getProperty (ids.mixLock, false);
        r.wetOnly = r.source.getProperty (ids.wetOnly, false);
    }
    else if (r.source.hasType (ids.reverb) && paramtree::isAcceptable (r.source))
    {
        r.plain = true;
        r.live = paramtree::normalised (r.source);
        r.hostValues = hostvalues::take (r.live);
    }
    else
    {
        return std::nullopt;
    }
    return r;
}

bool Workspace::restore (const void* data, size_t size)
{
    const auto tree = stateblock::read (data, size);
    if (! tree.isValid())
        return false;

    const auto restoration = restorationOf (tree);
    if (! restoration)
        return false;

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // At once, unless this arrives from inside a history operation (a host
        // reacting to a parameter change) or while a host thread is restoring:
        // then it waits for them rather than being dropped.
        const juce::ScopedTryLock turn (applying);
        const auto sequence = received (data, size, *restoration, false);
        if (turn.isLocked() && ! history.isBusy())
            applyState (*restoration, sequence, false);
        else
            post (*restoration, sequence, false);
        return true;
    }

    const juce::ScopedLock inOrder (applying);
    applyAtOnce (*restoration);
    post (*restoration, received (data, size, *restoration, true), true);
    return true;
}

uint64_t Workspace::received (const void* data, size_t size, const Restoration& restoration, bool inForce)
{
    auto values = inForce ? valuesInForce() : std::vector<float>();
    const juce::ScopedLock sl (lock);
    // The block alone: a host may claim more bytes than the block's own.
    pendingBytes.replaceAll (data, stateblock::extent (data, size));
    pendingRestoration = restoration;
    pendingInForce = inForce;
    pendingValues = std::move (values);
    ++pendingRestores;
    return ++latestRestore;
}

void Workspace::post (const Restoration& restoration, uint64_t sequence, bool inForce)
{
    if ((new RestoreCall (*this, restoration, sequence, inForce))->post())
        return;

    // No message loop will run it (none exists, or it is quitting): the block
    // no longer counts as pending, so that saving returns the live state.
    const juce::ScopedLock sl (lock);
    --pendingRestores;
}

void Workspace::applyState (const Restoration& restoration, uint64_t sequence, bool inForce)
{
    const juce::ScopedTryLock inOrder (applying);
    if (history.isBusy() || ! inOrder.isLocked())
    {
        post (restoration, sequence, inForce);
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
        applyRestoration (restoration, inForce);

    auto built = buildStateTree();
    {
        const juce::ScopedLock sl (lock);
        if (--pendingRestores == 0)
            cache = built;
    }
    generation.fetch_add (1);
}

void Workspace::applyRestoration (const Restoration& r, bool inForce)
{
    // Values put in force at once stay as they are now: the host may have
    // moved some since, and a change made here would reach the host as an
    // edit of the plug-in's own.
    const juce::ScopedValueSetter<bool> keep (keepingValues, inForce);
    const juce::ScopedValueSetter<const hostvalues::Values*> hostValues (restoringHostValues, &r.hostValues);
    const auto& live = r.live;

    if (r.history.isValid())
    {
        auto tree = r.history.createCopy();
        historytree::replaceLive (tree, live);
        history.restoreFrom (tree);
    }
    else if (r.plain)
    {
        {
            quorvane::appkit::CompareHistory::ScopedSuspend suspended (history);
            restoreParameters (live);
        }
        history.clearHistories();
    }

    if (! inForce)
        applySwitches (r.bypass, r.mixLock, r.wetOnly);
}

void Workspace::applyAtOnce (const Restoration& r)
{
    applyValues (r.live, r.hostValues);
    applySwitches (r.bypass, r.mixLock, r.wetOnly);
}

// Through the parameters, as a host sets them, and only where the parameter
// tree would change them when it takes the live state; a stepped parameter
// ends where restoreParameters leaves it: on its exact step, or on the host's
// value that the block kept for it.
void Workspace::applyValues (const juce::ValueTree& live, const hostvalues::Values& hostValues)
{
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr || parameters.getParameter (ranged->paramID) != ranged)
            continue;
        const auto value = valueFor (live, *ranged);
        if (! value)
            continue;
        const auto normalised = ranged->convertTo0to1 (*value);
        if (ranged->isDiscrete())
            settleStep (
                *ranged,
                hostvalues::target (*ranged, ranged->convertTo0to1 (ranged->convertFrom0to1 (normalised)), hostValues));
        else if (*value != parameters.getRawParameterValue (ranged->paramID)->load())
            ranged->setValueNotifyingHost (normalised);
    }
}

void Workspace::settleStep (juce::RangedAudioParameter& parameter, float normalised)
{
    if (parameter.getValue() != normalised)
        parameter.setValueNotifyingHost (normalised);
}

void Workspace::applySwitches (bool bypassOn, bool mixLockOn, bool wetOnlyOn)
{
    if (auto* bypass = processor.getBypassParameter())
        if ((bypass->getValue() >= 0.5f) != bypassOn)
            bypass->setValueNotifyingHost (bypassOn ? 1.0f : 0.0f);
    mixLock.exchange (mixLockOn);
    wetOnly.exchange (wetOnlyOn);
    refreshWetOnly();
}

// A copy of a live state whose parameter values are those in force.
juce::ValueTree Workspace::withValuesInForce (const juce::ValueTree& live) const
{
    const auto& ids = stateIds();
    auto copy = completed (live.createCopy());
    for (auto child : copy)
        if (auto* raw = parameters.getRawParameterValue (child[ids.id].toString()))
            child.setProperty (ids.value, (double)raw->load(), nullptr);
    return copy;
}

// The live state (a copy of its own) marked with the values between steps
// that a host gave its switches and choices.
juce::ValueTree Workspace::withHostValues (juce::ValueTree live) const
{
    hostvalues::mark (live, processor, parameters);
    return live;
}

std::vector<float> Workspace::valuesInForce() const
{
    std::vector<float> values;
    for (auto* p : processor.getParameters())
        values.push_back (p->getValue());
    values.push_back (mixLock.load() ? 1.0f : 0.0f);
    values.push_back (wetOnly.load() ? 1.0f : 0.0f);
    return values;
}

// While a block waits for the message thread, saving hands it back as it came,
// or, when the host has changed values since they were put in force, with the
// values in force. False when nothing is pending.
bool Workspace::pendingState (juce::MemoryBlock& destination)
{
    const auto now = valuesInForce();
    Restoration r;
    {
        const juce::ScopedLock sl (lock);
        if (pendingRestores < 1)
            return false;
        if (! pendingInForce || now == pendingValues)
        {
            destination = pendingBytes;
            return true;
        }
        r = pendingRestoration;
    }

    const auto live = withHostValues (withValuesInForce (r.live));
    if (r.plain)
    {
        stateblock::write (live, destination);
        return true;
    }

    const auto& ids = stateIds();
    auto tree = r.source.createCopy();
    for (auto child : tree)
        historytree::replaceLive (child, live.createCopy());
    if (const auto* bypass = processor.getBypassParameter())
        tree.setProperty (ids.bypass, bypass->getValue() >= 0.5f, nullptr);
    tree.setProperty (ids.mixLock, mixLock.load(), nullptr);
    tree.setProperty (ids.wetOnly, wetOnly.load(), nullptr);
    stateblock::write (tree, destination);
    return true;
}
} // namespace reverb
