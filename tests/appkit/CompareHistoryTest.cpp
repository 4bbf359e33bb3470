/*
 * Drives a CompareHistory, which keeps a state and an undo/redo history per register, through a
 * small fake host. The tests edit the host's live tree directly and then call tick(), since the
 * history finds edits by capturing the state through a callback and comparing. A recorded step
 * holds the state from before the change, so an edit from 30 to 45 is checked by looking for 30 in
 * the undo list. States are told apart by their mix value, read from the live tree, from an undo
 * entry or from a register's slot in the serialised tree. Two further callbacks show whether an
 * operation gave a reason or only a plain notification.
 */
#include "appkit/CompareHistory.h"

#include "HistoryStates.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

using quorvane::appkit::CompareHistory;
using Reason = CompareHistory::Reason;
using Result = CompareHistory::RestoreResult;

using history_states::mixOf;
using history_states::stateWithMix;

namespace
{
// A stand-in for the plug-in: one live state tree that the history captures
// and restores, with every callback recorded.
struct Rig
{
    // The callbacks capture this, so a Rig has to stay where it was built. Moving one would leave
    // its history calling into the old object.
    explicit Rig (CompareHistory::Options options = {})
    {
        // Built in the constructor body, when the other members are already initialised, so a
        // capture made during construction finds live at 30. The capture hands out a copy because
        // ValueTree handles share their data: a later set() would otherwise also change the states
        // already recorded.
        history = std::make_unique<CompareHistory> (
            options, [this] { return live.createCopy(); },
            [this] (const juce::ValueTree& t) {
                // Copied for the same reason in the other direction, so that set() can't write
                // into a tree the history still holds. The hook runs after live is replaced, so a
                // hook that throws or calls back in does so with the new state in place.
                live = t.createCopy();
                if (onRestore)
                    onRestore();
            });
        // Attached after construction, so the lists hold only what later calls report.
        history->onChange = [this] (Reason r) { changes.push_back (r); };
        history->onNotify = [this] { ++notifies; };
    }

    // Writes past the history, as a host parameter change would. The edit stays pending until
    // enough ticks pass or another operation records it first.
    void set (double mix) { live.setProperty ("mix", mix, nullptr); }
    double mix() const { return mixOf (live); }
    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            history->tick();
    }
    // Counts the steps of the active register only; hasSteps() is the way to ask about the others.
    size_t undoSteps() const { return history->activeHistory().undo.size(); }
    // Drops the callbacks recorded during a test's setup. The history and its steps are left
    // alone.
    void forget()
    {
        changes.clear();
        notifies = 0;
    }
    // The state a register's Snap holds in the serialised form, if any.
    std::optional<double> snapMix (int index) const
    {
        // Finds the slot by child position, not by its "i" property. An index past the end gives
        // an invalid tree, which has no children, so it reads as empty just like an unfilled slot.
        auto snap = history->toTree().getChildWithName ("Snaps").getChild (index);
        if (snap.getNumChildren() == 0)
            return std::nullopt;
        return mixOf (snap.getChild (0));
    }

    // The starting value that the expected 30.0 in the tests refers to.
    juce::ValueTree live = stateWithMix (30.0);
    std::vector<Reason> changes;
    int notifies = 0;
    // Runs inside the restore callback, which lets a test call back into the history or throw
    // while an operation is under way.
    std::function<void()> onRestore;
    // Declared last so that it is destroyed first, while the members its callbacks use still
    // exist.
    std::unique_ptr<CompareHistory> history;
};

CompareHistory::Options settleAfter (int ticks)
{
    CompareHistory::Options o;
    o.settleTicks = ticks;
    return o;
}
} // namespace

// With settle 4, tick 1 sees 45 and ticks 2 to 5 are quiet, so four ticks give no step and five
// give one. Fifty ticks still give one, because the recorded state becomes the base for later
// comparisons.
TEST (CompareHistory, SettledEditBecomesOneStepAfterTheSettleTicks)
{
    struct Case
    {
        int settleTicks;
        int ticksAfterChange;
        size_t steps;
    };
    // The first tick after a change sees it; settleTicks unchanged ticks later it is a step.
    const Case cases[] = { { 4, 4, 0 }, { 4, 5, 1 }, { 4, 50, 1 }, { 1, 1, 0 }, { 1, 2, 1 } };

    for (const auto& c : cases)
    {
        Rig rig (settleAfter (c.settleTicks));
        // Quiet ticks before the edit must not count towards settling. If they did, the case with
        // four ticks would record too early.
        rig.ticks (3);
        rig.set (45.0);
        rig.ticks (c.ticksAfterChange);

        SCOPED_TRACE (testing::Message() << "settle " << c.settleTicks << ", ticks " << c.ticksAfterChange);
        // Asserted rather than expected, because back() below needs a list that isn't empty.
        ASSERT_EQ (rig.undoSteps(), c.steps);
        if (c.steps == 1)
        {
            const auto& e = rig.history->activeHistory().undo.back();
            EXPECT_EQ (mixOf (e.state), 30.0);
            EXPECT_EQ (e.label, "");
            EXPECT_EQ (e.reason, Reason::SettledEdit);
        }
    }
}

// Each tick in the loop sees a new value, which restarts the quiet count. The whole ramp from 30
// to 50 therefore ends up as one step that holds 30.
TEST (CompareHistory, AutomationRampRecordsNothingUntilItStops)
{
    Rig rig;
    for (int i = 1; i <= 20; ++i)
    {
        rig.set (30.0 + i);
        rig.history->tick();
    }
    EXPECT_EQ (rig.undoSteps(), 0u);

    // The last tick of the loop saw the last change; four quiet ticks follow.
    rig.ticks (3);
    EXPECT_EQ (rig.undoSteps(), 0u);
    rig.ticks (1);
    ASSERT_EQ (rig.undoSteps(), 1u);
    EXPECT_EQ (mixOf (rig.history->activeHistory().undo.back().state), 30.0);
}

// Ten ticks per value is longer than the settle time, so the drag would split into several steps
// if an open gesture didn't hold settling back. Gestures nest: only the outermost end records, and
// it keeps the outermost label.
TEST (CompareHistory, DragIsOneLabelledStepHoldingTheValueBeforeIt)
{
    Rig rig;
    rig.history->beginGesture ("Mix");
    for (double v : { 35.0, 40.0, 50.0 })
    {
        rig.set (v);
        rig.ticks (10);
    }
    rig.history->beginGesture ("Nested");
    rig.history->endGesture();
    EXPECT_EQ (rig.undoSteps(), 0u) << "an inner gesture must not end the drag";
    rig.history->endGesture();
    // The finished drag is the new base, so further ticks must not record the same move a second
    // time as a settled edit.
    rig.ticks (20);

    ASSERT_EQ (rig.undoSteps(), 1u);
    // Refers into the undo list, so it is read before undo() below changes that list.
    const auto& e = rig.history->activeHistory().undo.back();
    EXPECT_EQ (mixOf (e.state), 30.0);
    EXPECT_EQ (e.label, "Mix");
    EXPECT_EQ (e.reason, Reason::Gesture);
    EXPECT_EQ (rig.history->undoLabel(), "Mix");

    ASSERT_TRUE (rig.history->undo());
    EXPECT_EQ (rig.mix(), 30.0);
    EXPECT_FALSE (rig.history->canUndo());
    EXPECT_TRUE (rig.history->canRedo());
    EXPECT_EQ (rig.history->redoLabel(), "Mix");

    // A label travels with its step between the two lists: undo moves "Mix" to the redo side and
    // redo brings it back. Redoing returns to 50, the value at the end of the drag, and not to 35
    // or 40.
    ASSERT_TRUE (rig.history->redo());
    EXPECT_EQ (rig.mix(), 50.0);
    EXPECT_EQ (rig.history->undoLabel(), "Mix");
    EXPECT_FALSE (rig.history->canRedo());
    EXPECT_FALSE (rig.history->redo());
}

// What counts is the difference between the start and the end of the gesture. The value goes to 40
// and back to 30, so there is neither a step nor a notification.
TEST (CompareHistory, GestureWithoutChangeRecordsNothing)
{
    Rig rig;
    rig.history->beginGesture ("Mix");
    rig.set (40.0);
    rig.set (30.0);
    rig.history->endGesture();
    EXPECT_EQ (rig.undoSteps(), 0u);
    EXPECT_EQ (rig.notifies, 0);
}

// No tick has seen the 40 when the gesture begins. Beginning must record it as its own unlabelled
// step, or undoing "Width" would jump from 60 past 40 to 30.
TEST (CompareHistory, PendingEditIsRecordedBeforeAGestureBegins)
{
    Rig rig;
    rig.set (40.0);
    rig.history->beginGesture ("Width");
    rig.set (60.0);
    rig.history->endGesture();

    const auto& undo = rig.history->activeHistory().undo;
    ASSERT_EQ (undo.size(), 2u);
    EXPECT_EQ (mixOf (undo[0].state), 30.0);
    EXPECT_EQ (undo[0].label, "");
    EXPECT_EQ (mixOf (undo[1].state), 40.0);
    EXPECT_EQ (undo[1].label, "Width");
}

TEST (CompareHistory, UndoListKeepsTheNewestStepsUpToItsDepth)
{
    struct Case
    {
        int depth;
        int edits;
        size_t kept;
    };
    // With depth 3 and five edits the steps hold 0, 1, 2, 3 and 4; the two oldest go, so the front
    // holds 5 - 3 = 2 and the back 4. A depth of 0 acts as 1.
    const Case cases[] = { { 64, 70, 64 }, { 64, 10, 10 }, { 3, 5, 3 }, { 0, 3, 1 } };

    for (const auto& c : cases)
    {
        CompareHistory::Options o;
        o.undoDepth = c.depth;
        o.settleTicks = 1;
        Rig rig (o);
        // Moves the base to 0 and drops the step this makes, so that the step of edit i holds i -
        // 1.
        rig.set (0.0);
        rig.ticks (2);
        rig.history->clearHistories();

        for (int i = 1; i <= c.edits; ++i)
        {
            rig.set (i);
            rig.ticks (2);
        }
        SCOPED_TRACE (testing::Message() << "depth " << c.depth << ", edits " << c.edits);
        const auto& undo = rig.history->activeHistory().undo;
        ASSERT_EQ (undo.size(), c.kept);
        EXPECT_EQ (mixOf (undo.front().state), (double)(c.edits - (int)c.kept));
        EXPECT_EQ (mixOf (undo.back().state), (double)(c.edits - 1));
    }
}

// The undo goes back to 30 and empties the undo list. The edit to 70 then records 30 as the only
// step and drops the redo to 40, which no longer follows from the live state.
TEST (CompareHistory, NewStepClearsRedo)
{
    Rig rig;
    rig.set (40.0);
    rig.ticks (5);
    ASSERT_TRUE (rig.history->undo());
    ASSERT_TRUE (rig.history->canRedo());

    rig.set (70.0);
    rig.ticks (5);
    EXPECT_FALSE (rig.history->canRedo());
    EXPECT_EQ (rig.undoSteps(), 1u);
}

TEST (CompareHistory, RegistersKeepTheirOwnStatesAndHistories)
{
    Rig rig;
    rig.history->selectRegister (1);
    EXPECT_EQ (rig.history->activeRegister(), 1);
    EXPECT_EQ (rig.mix(), 30.0) << "an empty register starts as a copy of the live state";
    EXPECT_EQ (rig.changes, std::vector<Reason> { Reason::RegisterSwitch });

    rig.set (70.0); // not yet settled: the switch must record it
    rig.history->selectRegister (0);
    EXPECT_EQ (rig.mix(), 30.0);
    EXPECT_TRUE (rig.history->hasSteps (1));
    EXPECT_FALSE (rig.history->hasSteps (0));
    EXPECT_FALSE (rig.history->canUndo());

    // Leaving register 1 put 70 into its slot, and its step stayed with it. Coming back makes 70
    // live and empties the slot, because the active register's state is the live tree itself.
    rig.history->selectRegister (1);
    EXPECT_EQ (rig.mix(), 70.0);
    EXPECT_FALSE (rig.snapMix (1).has_value()) << "the active register's slot is empty";
    EXPECT_EQ (rig.snapMix (0), 30.0);

    ASSERT_TRUE (rig.history->undo());
    EXPECT_EQ (rig.mix(), 30.0);
    EXPECT_EQ (rig.history->activeRegister(), 1);
}

// A copy leaves a step only where the target had a different state to go back to. Filling an empty
// register needs none, and an equivalent state changes nothing, so it doesn't notify either.
TEST (CompareHistory, CopyRegister)
{
    struct Case
    {
        const char* name;
        std::optional<double> targetBefore;
        bool stepInTarget;
        int notifies;
    };
    const Case cases[] = {
        { "into an empty register", std::nullopt, false, 1 },
        { "into a filled register", 50.0, true, 1 },
        { "an equivalent state", 30.0, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig;
        // Storing into an empty register adds no step, as the third case shows, so a step found
        // after the copy comes from the copy.
        if (c.targetBefore)
            rig.history->storeAsStep (2, stateWithMix (*c.targetBefore), {});
        rig.forget();

        rig.history->copyRegister (0, 2);

        EXPECT_EQ (rig.snapMix (2), 30.0);
        EXPECT_EQ (rig.history->hasSteps (2), c.stepInTarget);
        EXPECT_EQ (rig.notifies, c.notifies);
        EXPECT_FALSE (rig.history->hasSteps (0));
    }
}

// The step belongs to the target register. It becomes reachable once register 2 is active, since
// undo() works on the active register's history.
TEST (CompareHistory, CopyIntoAFilledRegisterKeepsItsOldStateForUndo)
{
    Rig rig;
    rig.history->storeAsStep (2, stateWithMix (50.0), {});
    rig.history->copyRegister (0, 2);
    rig.history->selectRegister (2);
    EXPECT_EQ (rig.mix(), 30.0);
    ASSERT_TRUE (rig.history->undo());
    EXPECT_EQ (rig.mix(), 50.0);
}

TEST (CompareHistory, CopyFromAnInactiveRegister)
{
    Rig rig;
    rig.history->selectRegister (1); // A's slot now holds 30
    rig.set (80.0);
    // The source is the slot of register 0, not the live tree, so register 3 gets 30 and the live
    // 80 stays.
    rig.history->copyRegister (0, 3);
    EXPECT_EQ (rig.snapMix (3), 30.0);
    EXPECT_EQ (rig.mix(), 80.0);

    // Register 1 is active, so the copy has to go out through the restore callback. The 80 had no
    // ticks to settle, yet it must be the state that the newest step goes back to.
    rig.history->copyRegister (0, 1); // into the active register: the live state
    EXPECT_EQ (rig.mix(), 30.0);
    ASSERT_TRUE (rig.history->canUndo());
    EXPECT_EQ (mixOf (rig.history->activeHistory().undo.back().state), 80.0);
}

TEST (CompareHistory, InvalidIndicesDoNothing)
{
    struct Case
    {
        const char* name;
        std::function<void (CompareHistory&)> call;
    };
    // With the four default registers the valid indices are 0 to 3, so -1 and 4 lie just outside
    // on either side. Registers 1 to 3 are still empty here, which makes 2 a source with nothing
    // to copy.
    const Case cases[] = {
        { "select -1", [] (CompareHistory& h) { h.selectRegister (-1); } },
        { "select 4", [] (CompareHistory& h) { h.selectRegister (4); } },
        { "select active", [] (CompareHistory& h) { h.selectRegister (0); } },
        { "copy from -1", [] (CompareHistory& h) { h.copyRegister (-1, 1); } },
        { "copy from 4", [] (CompareHistory& h) { h.copyRegister (4, 1); } },
        { "copy to -1", [] (CompareHistory& h) { h.copyRegister (0, -1); } },
        { "copy to 4", [] (CompareHistory& h) { h.copyRegister (0, 4); } },
        { "copy onto itself", [] (CompareHistory& h) { h.copyRegister (0, 0); } },
        { "copy from an empty register", [] (CompareHistory& h) { h.copyRegister (2, 3); } },
        { "store into -1", [] (CompareHistory& h) { h.storeAsStep (-1, stateWithMix (1.0), "x"); } },
        { "store into 4", [] (CompareHistory& h) { h.storeAsStep (4, stateWithMix (1.0), "x"); } },
        { "store an invalid state", [] (CompareHistory& h) { h.storeAsStep (0, {}, "x"); } },
        { "steps of -1", [] (CompareHistory& h) { EXPECT_FALSE (h.hasSteps (-1)); } },
        { "steps of 4", [] (CompareHistory& h) { EXPECT_FALSE (h.hasSteps (4)); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig;
        const auto before = rig.history->toTree();
        c.call (*rig.history);
        EXPECT_TRUE (rig.history->toTree().isEquivalentTo (before));
        EXPECT_TRUE (rig.changes.empty());
        EXPECT_EQ (rig.notifies, 0);
        EXPECT_EQ (rig.history->activeRegister(), 0);
        // Checked separately because the serialised tree carries the live state and the slots but
        // no undo steps.
        EXPECT_FALSE (rig.history->canUndo());
    }
}

// Each case notifies exactly once, whether or not it gives a reason. Settled edits, gestures and
// clearing the histories give none, as they leave the live state as it is.
TEST (CompareHistory, WhichOperationsReportAReasonAndWhichOnlyNotify)
{
    struct Case
    {
        const char* name;
        std::function<void (Rig&)> setup;
        std::function<void (Rig&)> action;
        std::vector<Reason> changes;
    };
    // Five ticks are one to see the edit and four quiet ones to settle it with the default
    // options. This leaves 40 live and one step that holds 30.
    auto oneStep = [] (Rig& r) {
        r.set (40.0);
        r.ticks (5);
    };
    auto undone = [oneStep] (Rig& r) {
        oneStep (r);
        r.history->undo();
    };
    const Case cases[] = {
        { "settled edit", {}, oneStep, {} },
        { "gesture",
          {},
          [] (Rig& r) {
              r.history->beginGesture ("g");
              r.set (41.0);
              r.history->endGesture();
          },
          {} },
        { "register switch", {}, [] (Rig& r) { r.history->selectRegister (3); }, { Reason::RegisterSwitch } },
        { "undo", oneStep, [] (Rig& r) { r.history->undo(); }, { Reason::Undo } },
        { "redo", undone, [] (Rig& r) { r.history->redo(); }, { Reason::Redo } },
        { "store into the active register",
          {},
          [] (Rig& r) { r.history->storeAsStep (0, stateWithMix (9.0), "Load"); },
          { Reason::Store } },
        { "store into another register",
          {},
          [] (Rig& r) { r.history->storeAsStep (1, stateWithMix (9.0), "Load"); },
          { Reason::Store } },
        { "register copy", {}, [] (Rig& r) { r.history->copyRegister (0, 1); }, { Reason::Store } },
        { "restore", {}, [] (Rig& r) { r.history->restoreFrom (r.history->toTree()); }, { Reason::Restored } },
        { "clear histories", oneStep, [] (Rig& r) { r.history->clearHistories(); }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig;
        if (c.setup)
            c.setup (rig);
        // Only the callbacks of the action are compared, not those of its setup; undone, for
        // example, has already reported an undo.
        rig.forget();
        c.action (rig);
        EXPECT_EQ (rig.changes, c.changes);
        EXPECT_EQ (rig.notifies, 1);
    }
}

// Storing 30 over a live 30 leaves no step and no reason, even though a label is given.
TEST (CompareHistory, StoreOfAnUnchangedStateRecordsNothing)
{
    Rig rig;
    rig.history->storeAsStep (0, stateWithMix (30.0), "Load");
    EXPECT_FALSE (rig.history->canUndo());
    EXPECT_TRUE (rig.changes.empty());

    rig.history->storeAsStep (0, stateWithMix (45.0), "Load Hall");
    EXPECT_EQ (rig.mix(), 45.0);
    EXPECT_EQ (rig.history->undoLabel(), "Load Hall");
    rig.ticks (20);
    EXPECT_EQ (rig.undoSteps(), 1u) << "a stored state is the new base, not a pending edit";
}

TEST (CompareHistory, StoreClosesAnOpenGesture)
{
    Rig rig;
    rig.history->beginGesture ("Mix");
    rig.set (44.0);
    // The store first ends the open gesture as a step that holds 30, then adds its own step that
    // holds 44. Without that order the drag to 44 would be lost from the history.
    rig.history->storeAsStep (0, stateWithMix (60.0), "Load");
    const auto& undo = rig.history->activeHistory().undo;
    ASSERT_EQ (undo.size(), 2u);
    EXPECT_EQ (undo[0].label, "Mix");
    EXPECT_EQ (mixOf (undo[1].state), 44.0);
    // The end that belongs to the closed gesture still arrives, and it must not add a step.
    rig.history->endGesture();
    EXPECT_EQ (rig.undoSteps(), 2u);
}

// In the undo cases 40 is settled and 60 is not, so undo first records 60 as a step from 40 and
// then goes back to 40, not to 30. In the redo cases the edit from 30 to 60 becomes a step first,
// so nothing is left to redo.
TEST (CompareHistory, UndoAndRedoRecordAnOpenGestureOrPendingEditFirst)
{
    struct Case
    {
        const char* name;
        bool gesture;
        bool useRedo;
    };
    const Case cases[] = {
        { "undo, open gesture", true, false },
        { "undo, pending edit", false, false },
        { "redo, open gesture", true, true },
        { "redo, pending edit", false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig;
        rig.set (40.0);
        rig.ticks (5);
        if (c.useRedo)
        {
            ASSERT_TRUE (rig.history->undo()); // live 30, a redo to 40 waits
        }

        if (c.gesture)
            rig.history->beginGesture ("Mix");
        rig.set (60.0);

        if (c.useRedo)
        {
            // The edit is a new step, which replaces the redo list.
            EXPECT_FALSE (rig.history->redo());
            EXPECT_EQ (rig.mix(), 60.0);
            EXPECT_FALSE (rig.history->canRedo());
            EXPECT_EQ (rig.history->undoLabel(), c.gesture ? "Mix" : "");
        }
        else
        {
            ASSERT_TRUE (rig.history->undo());
            EXPECT_EQ (rig.mix(), 40.0);
            EXPECT_EQ (rig.history->redoLabel(), c.gesture ? "Mix" : "");
            ASSERT_TRUE (rig.history->redo());
            EXPECT_EQ (rig.mix(), 60.0);
        }
        // The operation above already closed the gesture, and the pending cases never had one, so
        // this end must have no effect in any of the four.
        rig.history->endGesture();
        rig.ticks (10);
        EXPECT_EQ (rig.mix(), 60.0);
    }
}

// Changes made while suspended leave no steps and give no reasons; the end of the section sends a
// single notification for them. Starting with a redo to 40 shows that this redo is dropped once
// the live state has changed.
TEST (CompareHistory, SuspendedSectionRecordsNothing)
{
    Rig rig;
    rig.set (40.0);
    rig.ticks (5);
    ASSERT_TRUE (rig.history->undo()); // a redo waits
    rig.forget();

    {
        CompareHistory::ScopedSuspend outer (*rig.history);
        {
            // Suspensions nest. The stores and ticks after this block must still be silent, which
            // would fail if the end of the inner one resumed recording.
            CompareHistory::ScopedSuspend inner (*rig.history);
            rig.set (70.0);
            rig.ticks (10);
        }
        rig.history->storeAsStep (2, stateWithMix (5.0), "x");
        rig.history->storeAsStep (0, stateWithMix (75.0), "y");
        rig.ticks (10);
        EXPECT_EQ (rig.notifies, 0);
    }
    EXPECT_EQ (rig.notifies, 1) << "the registers changed during the section";
    EXPECT_TRUE (rig.changes.empty());
    EXPECT_FALSE (rig.history->canUndo());
    EXPECT_FALSE (rig.history->canRedo()) << "the live state changed under the redo list";
    EXPECT_FALSE (rig.history->hasSteps (2));
    EXPECT_EQ (rig.snapMix (2), 5.0);

    rig.ticks (10);
    EXPECT_FALSE (rig.history->canUndo()) << "the base followed the live state";
    EXPECT_EQ (rig.mix(), 75.0);
}

// Fixes the names, the order and the nesting of the stored form, which restoreFrom() has to read
// back. The active register's state is under Live, while its Snap stays in the list without a
// child, so there is one Snap per register and its position equals its index.
TEST (CompareHistory, SerialisedForm)
{
    Rig rig;
    rig.history->selectRegister (1); // A holds 30
    rig.set (40.0);
    rig.history->selectRegister (2); // B holds 40
    rig.set (50.0);

    // The 50 has had no tick yet. The tree must hold it anyway, so the live state is captured when
    // the tree is written.
    const auto tree = rig.history->toTree();
    ASSERT_TRUE (tree.hasType ("Workspace"));
    ASSERT_EQ (tree.getNumProperties(), 3);
    EXPECT_EQ (tree.getPropertyName (0).toString(), "schema");
    EXPECT_EQ (tree.getPropertyName (1).toString(), "count");
    EXPECT_EQ (tree.getPropertyName (2).toString(), "active");
    EXPECT_EQ ((int)tree["schema"], 1);
    EXPECT_EQ ((int)tree["count"], 4);
    EXPECT_EQ ((int)tree["active"], 2);

    ASSERT_EQ (tree.getNumChildren(), 2);
    const auto live = tree.getChild (0);
    ASSERT_TRUE (live.hasType ("Live"));
    ASSERT_EQ (live.getNumChildren(), 1);
    EXPECT_EQ (mixOf (live.getChild (0)), 50.0);

    const auto snaps = tree.getChild (1);
    ASSERT_TRUE (snaps.hasType ("Snaps"));
    ASSERT_EQ (snaps.getNumChildren(), 4);
    const std::optional<double> expected[] = { 30.0, 40.0, std::nullopt, std::nullopt };
    for (int i = 0; i < 4; ++i)
    {
        const auto snap = snaps.getChild (i);
        EXPECT_TRUE (snap.hasType ("Snap"));
        EXPECT_EQ ((int)snap["i"], i);
        EXPECT_EQ (rig.snapMix (i), expected[i]) << "register " << i;
    }
}

TEST (CompareHistory, RestoreFromItsOwnTreeThroughXml)
{
    Rig source;
    source.history->selectRegister (3);
    source.set (64.0);
    source.history->selectRegister (1);
    source.set (12.0);
    source.ticks (5);
    // Reading XML gives property values back as strings, so this also covers converting the active
    // index, the slot indices and the schema from text.
    const auto xml = source.history->toTree().toXmlString();

    Rig target;
    // Gives the target a step of its own, so the checks below can tell that a restore empties the
    // histories.
    target.set (99.0);
    target.ticks (5);
    ASSERT_TRUE (target.history->canUndo());

    EXPECT_EQ (target.history->restoreFrom (juce::ValueTree::fromXml (xml)), Result::Restored);
    EXPECT_EQ (target.history->activeRegister(), 1);
    EXPECT_EQ (target.mix(), 12.0);
    EXPECT_EQ (target.snapMix (0), 30.0);
    EXPECT_EQ (target.snapMix (3), 64.0);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (target.history->hasSteps (i));

    // The restored 12 is the new base. If the base were still 99, these ticks would record a step.
    target.ticks (10);
    EXPECT_FALSE (target.history->canUndo());
    target.history->selectRegister (3);
    EXPECT_EQ (target.mix(), 64.0);
}

TEST (CompareHistory, RestoreFromUntrustedTrees)
{
    // Builds a valid tree with register 1 active, 40 live and 30 in slot 0, then lets the case
    // change it. The edit gets the tree by reference, so it can also replace it entirely.
    auto tree = [] (std::function<void (juce::ValueTree&)> edit) {
        Rig r;
        r.history->selectRegister (1); // A holds 30
        r.set (40.0);
        auto t = r.history->toTree();
        edit (t);
        return t;
    };
    struct Case
    {
        const char* name;
        juce::ValueTree tree;
        Result result;
        int active;
        double live;
        std::vector<int> filled;
    };
    // An active index out of range falls back to register 0. The live 40 then belongs to register
    // 0, so the slot written for it is ignored and no slot stays filled. A missing schema is
    // accepted, and a newer one is restored too but with its own result. Trees without a usable
    // Live state are rejected before anything changes.
    const Case cases[] = {
        { "as written", tree ([] (auto&) {}), Result::Restored, 1, 40.0, { 0 } },
        { "no schema",
          tree ([] (auto& t) { t.removeProperty ("schema", nullptr); }),
          Result::Restored,
          1,
          40.0,
          { 0 } },
        { "newer schema",
          tree ([] (auto& t) { t.setProperty ("schema", 2, nullptr); }),
          Result::RestoredNewerSchema,
          1,
          40.0,
          { 0 } },
        { "active 7", tree ([] (auto& t) { t.setProperty ("active", 7, nullptr); }), Result::Restored, 0, 40.0, {} },
        { "active -1", tree ([] (auto& t) { t.setProperty ("active", -1, nullptr); }), Result::Restored, 0, 40.0, {} },
        { "snap indices out of range",
          tree ([] (auto& t) {
              auto snaps = t.getChildWithName ("Snaps");
              snaps.getChild (0).setProperty ("i", 9, nullptr);
              // A missing property converts to 0 as an integer, so this child would put 1.0 into
              // register 0 if it were taken for a slot.
              auto stray = juce::ValueTree ("Other");
              stray.appendChild (stateWithMix (1.0), nullptr);
              snaps.appendChild (stray, nullptr); // no index
          }),
          Result::Restored,
          1,
          40.0,
          {} },
        { "snap for the active register",
          tree ([] (auto& t) { t.getChildWithName ("Snaps").getChild (0).setProperty ("i", 1, nullptr); }),
          Result::Restored,
          1,
          40.0,
          {} },
        { "wrong type", tree ([] (auto& t) { t = juce::ValueTree ("Other"); }), Result::Rejected, 0, 99.0, { 2 } },
        { "no Live",
          tree ([] (auto& t) { t.removeChild (t.getChildWithName ("Live"), nullptr); }),
          Result::Rejected,
          0,
          99.0,
          { 2 } },
        { "empty Live",
          tree ([] (auto& t) { t.getChildWithName ("Live").removeAllChildren (nullptr); }),
          Result::Rejected,
          0,
          99.0,
          { 2 } },
        { "invalid", juce::ValueTree(), Result::Rejected, 0, 99.0, { 2 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig;
        // Gives the rig something to lose: 7 in register 2 and a settled step to 99. A rejected
        // tree must leave both in place, which is what the last four cases expect.
        rig.history->storeAsStep (2, stateWithMix (7.0), {});
        rig.set (99.0);
        rig.ticks (5);
        rig.forget();

        EXPECT_EQ (rig.history->restoreFrom (c.tree), c.result);
        EXPECT_EQ (rig.history->activeRegister(), c.active);
        EXPECT_EQ (rig.mix(), c.live);
        for (int i = 0; i < 4; ++i)
        {
            const bool filled = std::find (c.filled.begin(), c.filled.end(), i) != c.filled.end();
            EXPECT_EQ (rig.snapMix (i).has_value(), filled) << "register " << i;
        }
        const bool rejected = c.result == Result::Rejected;
        EXPECT_EQ (rig.history->canUndo(), rejected) << "a restore empties the histories";
        EXPECT_EQ (rig.changes.empty(), rejected);
    }
}

TEST (CompareHistory, BusyGuardDropsReentrantCalls)
{
    Rig rig;
    rig.set (40.0);
    rig.ticks (5);

    // Starts as true, and the result below starts empty, so the checks can tell a refused call
    // from a hook that never ran.
    bool innerUndo = true;
    std::optional<Result> innerRestore;
    // Runs in the middle of the outer undo. Calls that change the history are dropped there, while
    // toTree() can still be used to build the argument. If selectRegister() got through, the outer
    // undo would finish on the wrong register.
    rig.onRestore = [&] {
        innerUndo = rig.history->undo();
        innerRestore = rig.history->restoreFrom (rig.history->toTree());
        rig.history->selectRegister (2);
        rig.history->beginGesture ("inner");
        rig.history->tick();
    };
    ASSERT_TRUE (rig.history->undo());
    rig.onRestore = nullptr;

    EXPECT_FALSE (rig.history->isBusy());
    EXPECT_FALSE (innerUndo);
    EXPECT_EQ (innerRestore, Result::Busy);
    EXPECT_EQ (rig.history->activeRegister(), 0);
    EXPECT_EQ (rig.mix(), 30.0);
    EXPECT_EQ (rig.changes, std::vector<Reason> { Reason::Undo });

    // The dropped beginGesture left no gesture open: a later edit settles.
    rig.set (55.0);
    rig.ticks (5);
    EXPECT_TRUE (rig.history->canUndo());
}

// The guard must be released when the restore callback throws. Otherwise the history would stay
// busy and drop the later selectRegister(), as it drops calls in the test before.
TEST (CompareHistory, ExceptionFromRestoreClearsTheGuard)
{
    Rig rig;
    rig.set (40.0);
    rig.ticks (5);
    rig.onRestore = [] { throw std::runtime_error ("restore failed"); };
    EXPECT_THROW (rig.history->undo(), std::runtime_error);
    rig.onRestore = nullptr;

    EXPECT_FALSE (rig.history->isBusy());
    rig.history->selectRegister (1);
    EXPECT_EQ (rig.history->activeRegister(), 1);
}

// Zero registers become one, which makes index 1 invalid. A settle time of 0 acts as 1, so the
// first tick sees the edit and the second records it, and a depth of -3 still leaves room for that
// step.
TEST (CompareHistory, OptionsAreRaisedToAtLeastOne)
{
    CompareHistory::Options o;
    o.registers = 0;
    o.undoDepth = -3;
    o.settleTicks = 0;
    Rig rig (o);
    EXPECT_EQ (rig.history->registerCount(), 1);
    rig.history->selectRegister (1);
    EXPECT_EQ (rig.history->activeRegister(), 0);
    rig.set (50.0);
    rig.ticks (2);
    EXPECT_EQ (rig.undoSteps(), 1u);
}
