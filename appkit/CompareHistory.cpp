#include "appkit/CompareHistory.h"

#include "appkit/HistoryTree.h"

namespace quorvane::appkit
{
namespace
{
// The highest schema this code writes and fully understands.
constexpr int currentSchema = 1;

// Two invalid trees count as equivalent.
bool same (const juce::ValueTree& a, const juce::ValueTree& b) { return a.isEquivalentTo (b); }

// The front holds the oldest entry, so the steps nearest to the present survive.
void trimOldest (std::deque<CompareHistory::Entry>& list, int depth)
{
    while ((int)list.size() > depth)
        list.pop_front();
}
} // namespace

// Sets the re-entrancy guard for one operation and clears it on every exit,
// also when an exception passes.
class CompareHistory::BusyScope
{
public:
    explicit BusyScope (bool& f) : flag (f) { flag = true; }
    ~BusyScope() { flag = false; }

private:
    bool& flag;
};

// Calls capture through rebase, so the owner's state must be readable by now. Only register 0 gets
// a base here; another register gets its own when it is selected.
CompareHistory::CompareHistory (Options o, Capture captureFn, Restore restoreFn)
    : options (o), capture (std::move (captureFn)), restore (std::move (restoreFn))
{
    jassert (capture != nullptr && restore != nullptr);
    // With no register, histories[active] would be out of range; with a depth of 0, pushUndo would
    // trim the entry it had just added.
    options.registers = juce::jmax (1, options.registers);
    options.undoDepth = juce::jmax (1, options.undoDepth);
    options.settleTicks = juce::jmax (1, options.settleTicks);

    slots.resize ((size_t)options.registers);
    histories.resize ((size_t)options.registers);
    rebase();
}

bool CompareHistory::hasSteps (int index) const
{
    return isValidIndex (index) && ! histories[(size_t)index].undo.empty();
}

juce::String CompareHistory::undoLabel() const
{
    const auto& list = activeHistory().undo;
    return list.empty() ? juce::String() : list.back().label;
}

juce::String CompareHistory::redoLabel() const
{
    const auto& list = activeHistory().redo;
    return list.empty() ? juce::String() : list.back().label;
}

void CompareHistory::changed (Reason reason)
{
    atRest = false;
    if (onChange)
        onChange (reason);
}

void CompareHistory::notify()
{
    atRest = false;
    if (onNotify)
        onNotify();
}

void CompareHistory::rebase()
{
    atRest = false;
    auto& h = currentHistory();
    h.base = h.pending = capture();
    h.settle = 0;
}

// A new step clears redo, whose entries continue from a state that has been left. That is why step
// fills its lists directly.
void CompareHistory::pushUndo (History& h, Entry e)
{
    h.undo.push_back (std::move (e));
    trimOldest (h.undo, options.undoDepth);
    h.redo.clear();
}

void CompareHistory::tick()
{
    if (busy)
        return;
    BusyScope guard (busy);

    auto& h = currentHistory();
    auto live = capture();
    atRest = false;

    if (! h.base.isValid())
    {
        h.base = h.pending = live;
        h.settle = 0;
        atRest = gestureDepth == 0 && suspendDepth <= 0;
    }
    else if (suspendDepth <= 0)
    {
        if (gestureDepth > 0)
        {
            h.pending = live;
        }
        else if (! same (live, h.pending))
        {
            h.pending = live;
            h.settle = 0;
        }
        else if (! same (live, h.base))
        {
            if (++h.settle >= options.settleTicks)
            {
                pushUndo (h, { h.base, {}, Reason::SettledEdit });
                h.base = live;
                h.settle = 0;
                notify();
            }
        }
        else
            atRest = true;
    }
    else if (gestureDepth == 0)
    {
        h.base = h.pending = live;
        h.settle = 0;
    }
}

// Records a pending edit at once, without waiting for it to settle. It has to run before the live
// state is replaced or rebased, otherwise the edit would merge into the next step or vanish.
bool CompareHistory::commitIfChanged()
{
    if (suspendDepth >= 1)
        return false;

    auto& h = currentHistory();
    if (! h.base.isValid())
        return false;

    auto live = capture();
    if (same (live, h.base))
        return false;

    pushUndo (h, { h.base, {}, Reason::SettledEdit });
    h.pending = h.base = live;
    h.settle = 0;
    notify();
    return true;
}

void CompareHistory::commitGesture()
{
    auto& h = currentHistory();
    if (suspendDepth <= 0 && h.base.isValid())
    {
        auto live = capture();
        if (! same (live, h.base))
        {
            pushUndo (h, { h.base, gestureLabel, Reason::Gesture });
            h.pending = h.base = live;
            h.settle = 0;
            notify();
        }
    }
    // Cleared even when nothing was recorded, so the label cannot reach a later gesture.
    gestureLabel.clear();
}

// Ends the gesture whatever its nesting. The endGesture calls still to come find a depth of 0 and
// do nothing.
void CompareHistory::closeGesture()
{
    if (gestureDepth != 0)
    {
        gestureDepth = 0;
        commitGesture();
    }
}

void CompareHistory::beginGesture (const juce::String& label)
{
    if (busy)
        return;
    BusyScope guard (busy);
    atRest = false;

    if (gestureDepth++ == 0)
    {
        commitIfChanged();
        rebase();
        gestureLabel = label;
    }
}

void CompareHistory::endGesture()
{
    if (busy)
        return;
    BusyScope guard (busy);
    atRest = false;

    if (gestureDepth > 0 && --gestureDepth == 0)
        commitGesture();
}

// For the active register the state goes through restore, for another one into its slot. Expects
// the caller to hold the guard and to have closed the gesture.
void CompareHistory::storeState (int index, const juce::ValueTree& state, Reason reason, const juce::String& label)
{
    if (! isValidIndex (index) || ! state.isValid())
        return;

    if (index == active)
    {
        commitIfChanged();
        auto before = capture();
        restore (state);
        // Captured anew because the comparison is with what the owner now reports, not with the
        // state passed in. A restore without effect leaves no step.
        auto after = capture();
        if (same (after, before))
            return;

        auto& h = currentHistory();
        h.base = h.pending = after;
        h.settle = 0;
        if (suspendDepth <= 0)
        {
            pushUndo (h, { before, label, reason });
            changed (reason);
            notify();
        }
        return;
    }

    commitIfChanged();
    auto& slot = slots[(size_t)index];
    if (slot.filled && same (slot.state, state))
        return;

    if (suspendDepth <= 0)
    {
        // A register filled for the first time has no earlier state, so it gets no undo step,
        // though the change is still reported.
        if (slot.filled)
            pushUndo (histories[(size_t)index], { slot.state, label, reason });
        // The copy keeps the slot independent of the caller's tree.
        slot = { state.createCopy(), true };
        changed (reason);
        notify();
    }
    else
    {
        histories[(size_t)index].redo.clear();
        slot = { state.createCopy(), true };
    }
}

void CompareHistory::storeAsStep (int index, const juce::ValueTree& state, const juce::String& label)
{
    if (busy)
        return;
    BusyScope guard (busy);

    closeGesture();
    storeState (index, state, Reason::Store, label);
}

// The outgoing state must be captured before restore overwrites it. If the target slot is empty,
// the live state stays and the register starts as a copy of the one left.
void CompareHistory::switchRegister (int index)
{
    slots[(size_t)active] = { capture(), true };
    active = index;

    auto& slot = slots[(size_t)index];
    if (slot.filled)
        restore (slot.state);
    // The live state now stands for this register, so its slot is emptied.
    slot = {};
}

void CompareHistory::selectRegister (int index)
{
    if (busy || ! isValidIndex (index) || index == active)
        return;
    BusyScope guard (busy);

    closeGesture();
    // Must come before the switch, after which currentHistory belongs to the other register.
    commitIfChanged();
    switchRegister (index);
    // Without a new base the next tick would take the switch for an edit.
    rebase();
    changed (Reason::RegisterSwitch);
    notify();
}

void CompareHistory::copyRegister (int from, int to)
{
    if (busy || ! isValidIndex (from) || from == to)
        return;
    BusyScope guard (busy);

    closeGesture();
    juce::ValueTree source;
    if (from == active)
        source = capture();
    else if (slots[(size_t)from].filled)
        source = slots[(size_t)from].state;

    // An empty source gives an invalid tree, which storeState refuses just as it refuses an
    // invalid target index.
    storeState (to, source, Reason::Store, {});
}

bool CompareHistory::undo() { return step (Reason::Undo); }

bool CompareHistory::redo() { return step (Reason::Redo); }

bool CompareHistory::step (Reason direction)
{
    if (busy)
        return false;
    BusyScope guard (busy);

    // An open gesture or a pending edit is recorded first: undo then takes it
    // back, and for redo it is a new step that clears the redo list rather
    // than being lost.
    closeGesture();
    commitIfChanged();

    auto& h = currentHistory();
    auto& from = direction == Reason::Undo ? h.undo : h.redo;
    auto& to = direction == Reason::Undo ? h.redo : h.undo;
    // Tested only after the commit, so a pending edit can be undone even if the list was empty
    // before.
    if (from.empty())
        return false;

    // With undo [A, B] and live C, undo restores B and leaves undo [A] and redo [C]; redo then
    // restores C and brings back [A, B]. Label and reason travel with the step.
    auto e = std::move (from.back());
    from.pop_back();
    to.push_back ({ capture(), e.label, e.reason });
    trimOldest (to, options.undoDepth);

    restore (e.state);
    rebase();
    changed (direction);
    notify();
    return true;
}

bool CompareHistory::beginSuspend()
{
    if (busy)
        return false;
    BusyScope guard (busy);
    atRest = false;

    if (suspendDepth == 0)
    {
        if (gestureDepth == 0)
            commitIfChanged();
        suspendLive = capture();
        suspendTree = toTree();
    }
    ++suspendDepth;
    return true;
}

void CompareHistory::endSuspend()
{
    if (busy)
        return;
    BusyScope guard (busy);
    atRest = false;

    if (suspendDepth == 0 || --suspendDepth != 0)
        return;

    const bool liveChanged = suspendLive.isValid() && ! same (capture(), suspendLive);
    const bool treeChanged = suspendTree.isValid() && ! same (toTree(), suspendTree);
    if (liveChanged)
        currentHistory().redo.clear();
    if (treeChanged)
        notify();
    if (gestureDepth == 0)
        rebase();
}

// Base and pending stay, so an edit not yet settled can still become a step.
void CompareHistory::clearHistories()
{
    if (busy)
        return;
    BusyScope guard (busy);

    for (auto& h : histories)
    {
        h.undo.clear();
        h.redo.clear();
    }
    notify();
}

juce::ValueTree CompareHistory::toTree() const
{
    std::vector<juce::ValueTree> snapshots ((size_t)options.registers);
    // The active register's snapshot stays empty because its state is written as the live one. A
    // ValueTree node can have only one parent, hence the copies.
    for (int i = 0; i < options.registers; ++i)
        if (const auto& slot = slots[(size_t)i]; i != active && slot.filled)
            snapshots[(size_t)i] = slot.state.createCopy();
    return historytree::make (currentSchema, options.registers, juce::jlimit (0, options.registers - 1, active),
                              capture(), snapshots);
}

// The active index is settled first because the snapshot loop skips it. With 4 registers a stored
// index of 5 becomes 0, and snapshots beyond the last register are ignored.
void CompareHistory::readRegisters (const juce::ValueTree& tree)
{
    if (! historytree::isHistoryTree (tree))
        return;

    active = historytree::activeOf (tree);
    if (active < 0 || active >= options.registers)
        active = 0;

    for (auto& slot : slots)
        slot = {};

    historytree::forEachSnapshot (tree, [this] (int i, const juce::ValueTree& state) {
        if (isValidIndex (i) && i != active && state.isValid())
            slots[(size_t)i] = { state.createCopy(), true };
    });
    slots[(size_t)active] = {};

    if (const auto live = historytree::liveState (tree); live.isValid())
        restore (live.createCopy());
}

CompareHistory::RestoreResult CompareHistory::restoreFrom (const juce::ValueTree& tree)
{
    if (busy)
        return RestoreResult::Busy;

    // Both checks come before the first change, so a rejected tree leaves registers and histories
    // as they were.
    if (! historytree::isHistoryTree (tree) || ! historytree::liveState (tree).isValid())
        return RestoreResult::Rejected;

    BusyScope guard (busy);
    gestureDepth = 0;
    suspendDepth = 0;
    gestureLabel.clear();

    readRegisters (tree);

    // The old steps and bases belong to states just replaced; rebase then gives the active
    // register a new base.
    for (auto& h : histories)
        h = {};

    rebase();
    changed (Reason::Restored);
    notify();

    // A newer schema is loaded all the same and only reported. A missing one reads as 0 and counts
    // as known.
    return historytree::schemaOf (tree) <= currentSchema ? RestoreResult::Restored : RestoreResult::RestoredNewerSchema;
}
} // namespace quorvane::appkit
