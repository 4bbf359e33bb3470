#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <deque>
#include <functional>
#include <vector>

namespace quorvane::appkit
{
// Compare registers (A, B, ...) and, per register, an undo and redo history of
// an opaque plug-in state. The owner captures and restores the state; the
// history only compares states for equivalence. Message thread only.
class CompareHistory
{
public:
    enum class Reason : int
    {
        SettledEdit = 0,
        RegisterSwitch = 1,
        Undo = 2,
        Redo = 3,
        Store = 4,
        Restored = 5,
        Gesture = 6
    };

    // What restoreFrom did with a tree. Only Rejected and Busy leave everything
    // as it was; both Restored kinds have replaced registers and live state.
    enum class RestoreResult
    {
        Restored,
        RestoredNewerSchema,
        Rejected,
        Busy
    };

    struct Entry
    {
        juce::ValueTree state;
        juce::String label;
        Reason reason = Reason::SettledEdit;
    };

    struct History
    {
        std::deque<Entry> undo;  // oldest first
        std::deque<Entry> redo;  // oldest first
        juce::ValueTree base;    // state the last recorded step ended in
        juce::ValueTree pending; // state seen at the last tick
        int settle = 0;          // ticks pending stayed unchanged while differing from base
    };

    struct Slot
    {
        juce::ValueTree state;
        bool filled = false;
    };

    struct Options
    {
        int registers = 4;
        int undoDepth = 64;
        int settleTicks = 4;
    };

    using Capture = std::function<juce::ValueTree()>;
    using Restore = std::function<void (const juce::ValueTree&)>;

    CompareHistory (Options, Capture capture, Restore restore);

    std::function<void (Reason)> onChange;
    std::function<void()> onNotify;

    // Read accessors
    int registerCount() const { return options.registers; }
    int activeRegister() const { return active; }
    bool hasSteps (int index) const;
    bool canUndo() const { return ! activeHistory().undo.empty(); }
    bool canRedo() const { return ! activeHistory().redo.empty(); }
    juce::String undoLabel() const;
    juce::String redoLabel() const;
    const History& activeHistory() const { return histories[(size_t)active]; }
    bool isBusy() const { return busy; }

    juce::ValueTree captureLive() const { return capture(); }

    // Timer poll: turns a state that stopped changing into one step.
    void tick();
    // The last tick found the live state where the last step ended and no
    // gesture or section open: until the live state changes, a tick does nothing.
    bool isAtRest() const noexcept { return atRest; }

    // Parameter gestures: one labelled step per outermost gesture.
    void beginGesture (const juce::String& label);
    void endGesture();

    // Records a state change (preset load or save) as one labelled step.
    void storeAsStep (int index, const juce::ValueTree& state, const juce::String& label);

    void selectRegister (int index);
    void copyRegister (int from, int to);
    bool undo();
    bool redo();

    // Sections during which edits are not recorded. beginSuspend returns
    // whether the section was opened (a busy history drops the call), and only
    // an opened section may be ended.
    bool beginSuspend();
    void endSuspend();

    class ScopedSuspend
    {
    public:
        explicit ScopedSuspend (CompareHistory& h) : history (h), opened (h.beginSuspend()) {}
        ~ScopedSuspend()
        {
            if (opened)
                history.endSuspend();
        }

    private:
        CompareHistory& history;
        bool opened;
        JUCE_DECLARE_NON_COPYABLE (ScopedSuspend)
    };

    void clearHistories();

    juce::ValueTree toTree() const;
    RestoreResult restoreFrom (const juce::ValueTree& tree);

private:
    class BusyScope;

    History& currentHistory() { return histories[(size_t)active]; }
    bool isValidIndex (int index) const { return index >= 0 && index < options.registers; }

    void rebase();
    bool step (Reason direction); // Reason::Undo or Reason::Redo
    void pushUndo (History&, Entry);
    bool commitIfChanged();
    void commitGesture();
    void closeGesture();
    void storeState (int index, const juce::ValueTree& state, Reason, const juce::String& label);
    void switchRegister (int index);
    void readRegisters (const juce::ValueTree& tree);
    void changed (Reason);
    void notify();

    Options options;
    Capture capture;
    Restore restore;

    std::vector<Slot> slots;
    int active = 0;
    std::vector<History> histories;

    int gestureDepth = 0;
    int suspendDepth = 0;
    juce::String gestureLabel;

    juce::ValueTree suspendLive, suspendTree;
    bool busy = false;
    bool atRest = false;

    JUCE_DECLARE_NON_COPYABLE (CompareHistory)
};
} // namespace quorvane::appkit
