/*
 * Drives the compare cell, a row of undo and redo arrows and register buttons, with mouse events
 * sent to a real window. A Recorder turns the callbacks into text in the order they arrive, so one
 * comparison shows both what was raised and that nothing else was. The state goes the other way:
 * setState() changes toggles, marks, arrows and tooltips without raising a callback. Tests that
 * drag pump the message loop before they look at the result. The rules for accepting a drop are
 * also checked directly, with made-up drag details.
 */
#include "DesktopSupport.h"

#include "appkit/chrome/CompareCell.h"
#include "appkit/chrome/ProductHeader.h"

#include <map>
#include <vector>

using namespace quorvane::appkit;
using namespace quorvane::appkit::chrome;
using namespace tarnwick::test;

namespace
{
// Every callback the cell raised, in order, as text.
struct Recorder
{
    std::vector<juce::String> calls;

    // The lambdas hold this Recorder's address, so it must stay in place for as long as a cell may
    // call them.
    CompareCallbacks callbacks()
    {
        CompareCallbacks c;
        c.select = [this] (int i) { calls.push_back ("select " + juce::String (i)); };
        c.copy = [this] (int from, int to) {
            calls.push_back ("copy " + juce::String (from) + " " + juce::String (to));
        };
        c.undo = [this] { calls.push_back ("undo"); };
        c.redo = [this] { calls.push_back ("redo"); };
        c.registerMenu = [this] (int i) { calls.push_back ("menu " + juce::String (i)); };
        return c;
    }
};

using CallList = std::vector<juce::String>;

class CompareCellTest : public DesktopTest
{
protected:
    void SetUp() override
    {
        // The window comes first, since the cell is added to it and the mouse is built on it. With
        // four registers the cell is 26 * 4 + 56 = 160 wide and covers x from 20 to 180.
        window = std::make_unique<TestWindow> (400, 60);
        cell = std::make_unique<CompareCell> (4, ChromeTheme {});
        cell->setBounds (20, 10, cell->wantedWidth(), 30);
        window->addAndMakeVisible (*cell);
        cell->callbacks = recorder.callbacks();
        mouse = std::make_unique<PeerMouse> (*window);
    }

    void TearDown() override
    {
        // The cell leaves while its parent window still exists.
        cell.reset();
        window.reset();
    }

    juce::Point<float> centreOfRegister (int i) { return mouse->centreOf (cell->registerButton (i)); }

    // Presses register i and drags it past the threshold, button still down.
    void startDrag (int i)
    {
        // The caller must release the button. A register is 26 wide, so 10 pixels from its centre
        // the pointer is still over register i.
        const auto from = centreOfRegister (i);
        mouse->move (from);
        mouse->down (from);
        mouse->drag (from + juce::Point<float> (10.0f, 0.0f));
    }

    // Declared before the cell, whose callbacks point to it, so it is destroyed after the cell.
    Recorder recorder;
    std::unique_ptr<TestWindow> window;
    std::unique_ptr<CompareCell> cell;
    std::unique_ptr<PeerMouse> mouse;
};
} // namespace

TEST_F (CompareCellTest, RegisterCountIsClampedToOneToEight)
{
    // Pairs of the count asked for and the count built, with values below, inside and above the
    // range.
    for (const auto& [asked, built] : { std::pair { 0, 1 }, { -3, 1 }, { 4, 4 }, { 8, 8 }, { 12, 8 } })
    {
        CompareCell c (asked, {});
        EXPECT_EQ (c.registerCount(), built);
        EXPECT_EQ (c.wantedWidth(), 26 * built + 56);
        // Counts the real child buttons, so that a clamped number alone does not pass while too
        // many or too few are built.
        int registers = 0;
        for (auto* child : c.getChildren())
            registers += dynamic_cast<RegisterButton*> (child) != nullptr ? 1 : 0;
        EXPECT_EQ (registers, built);
    }
}

TEST_F (CompareCellTest, LaysOutArrowsThenRegisters)
{
    // Two arrows of 22 end at 44, and the registers start at 56 after a gap of 12. The fourth
    // register ends at 56 + 4 * 26 = 160, the cell's wanted width.
    EXPECT_EQ (cell->undoButton().getBounds(), juce::Rectangle<int> (0, 5, 22, 20));
    EXPECT_EQ (cell->redoButton().getBounds(), juce::Rectangle<int> (22, 5, 22, 20));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (cell->registerButton (i).getBounds(), juce::Rectangle<int> (56 + 26 * i, 5, 26, 20));
        EXPECT_EQ (cell->registerButton (i).getButtonText(), juce::String::charToString ('A' + i));
    }
}

TEST_F (CompareCellTest, ClickSelectsAndRightClickOpensTheMenuOnly)
{
    mouse->click (centreOfRegister (1));
    mouse->click (centreOfRegister (2), true);
    // The whole list is compared, so a "select 2" raised by the right click would fail here.
    EXPECT_EQ (recorder.calls, (CallList { "select 1", "menu 2" }));
}

TEST_F (CompareCellTest, ASmallDragIsAClickAndALongerOneCopies)
{
    const auto a = centreOfRegister (0);
    // Six pixels is the longest movement that still counts as a click; the last part of this test
    // shows that seven is a drag.
    mouse->dragTo (a, a + juce::Point<float> (6.0f, 0.0f), 3);
    EXPECT_EQ (recorder.calls, (CallList { "select 0" }));

    recorder.calls.clear();
    mouse->dragTo (a, centreOfRegister (2));
    // Gives anything the drop has posted time to arrive. Without it, a late callback would go
    // unseen, above all where the list is expected to be empty.
    pumpFor (50);
    EXPECT_EQ (recorder.calls, (CallList { "copy 0 2" }));
    EXPECT_FALSE (cell->registerButton (0).dragging);
    EXPECT_FALSE (cell->registerButton (2).dragHover);

    // Seven pixels start a drag: the release does not select.
    recorder.calls.clear();
    // The release is still over register 0, so it is also a drop on itself, and neither "select 0"
    // nor a copy may appear.
    mouse->dragTo (a, a + juce::Point<float> (7.0f, 0.0f), 7);
    pumpFor (50);
    EXPECT_EQ (recorder.calls, CallList {});
}

TEST_F (CompareCellTest, DroppingARegisterOnItselfIsRefused)
{
    const auto b = centreOfRegister (1);
    startDrag (1);
    // Back near the starting point, well within the click distance. Once begun, a drag stays a
    // drag, so the release must not turn into a select.
    mouse->drag (b + juce::Point<float> (2.0f, 1.0f));
    EXPECT_FALSE (cell->registerButton (1).dragHover);
    mouse->up (b + juce::Point<float> (2.0f, 1.0f));
    pumpFor (50);
    EXPECT_EQ (recorder.calls, CallList {});
}

TEST_F (CompareCellTest, DragHoverMarksTheTargetWhileOverIt)
{
    startDrag (0);
    mouse->drag (centreOfRegister (3));
    EXPECT_TRUE (cell->registerButton (3).dragHover);
    // Going from one register straight to the next must clear the mark on the first, not just set
    // the new one.
    mouse->drag (centreOfRegister (2));
    EXPECT_FALSE (cell->registerButton (3).dragHover);
    EXPECT_TRUE (cell->registerButton (2).dragHover);
    mouse->up (centreOfRegister (2));
    pumpFor (50);
    EXPECT_FALSE (cell->registerButton (2).dragHover);
    EXPECT_EQ (recorder.calls, (CallList { "copy 0 2" }));
}

// A register of another cell in the same window carries the same kind of
// description: it must not copy into this cell.
TEST_F (CompareCellTest, OnlyRegistersOfTheSameCellMayDrop)
{
    CompareCell other (4, {});
    Recorder otherCalls;
    other.callbacks = otherCalls.callbacks();
    // The fixture's cell ends at y = 40, so the two cells touch but do not overlap.
    other.setBounds (20, 40, other.wantedWidth(), 20);
    window->addAndMakeVisible (other);

    mouse->dragTo (mouse->centreOf (other.registerButton (0)), centreOfRegister (2));
    pumpFor (50);
    EXPECT_EQ (recorder.calls, CallList {});
    // The source cell stays silent too: the movement was a drag, so its register 0 is not selected
    // either.
    EXPECT_EQ (otherCalls.calls, CallList {});
    window->removeChildComponent (&other);
}

TEST_F (CompareCellTest, DragDescriptionsAreReadStrictly)
{
    // Lenient number parsing would read "2x" as 2 and an empty number as 0, both of which are
    // valid registers. The long number does not fit into 32 bits and must not wrap round into the
    // range. Register 7 is accepted here although this cell has four, because the text is checked
    // against the limit of eight.
    const struct
    {
        const char* text;
        int expected; // -1: none
    } cases[] = {
        { "quorvane.appkit.chrome/register:0", 0 },
        { "quorvane.appkit.chrome/register:7", 7 },
        { "quorvane.appkit.chrome/register:8", -1 },
        { "quorvane.appkit.chrome/register:-1", -1 },
        { "quorvane.appkit.chrome/register:", -1 },
        { "quorvane.appkit.chrome/register:2x", -1 },
        { "quorvane.appkit.chrome/register:99999999999", -1 },
        { "other/register:1", -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto r = RegisterButton::draggedRegister (juce::var (c.text));
        EXPECT_EQ (r.value_or (-1), c.expected);
    }

    // A description that names a register the source is not.
    auto& target = cell->registerButton (2);
    // The text is well formed, but it names register 3 while the source is register 0.
    juce::DragAndDropTarget::SourceDetails forged (juce::var ("quorvane.appkit.chrome/register:3"),
                                                   &cell->registerButton (0), {});
    EXPECT_FALSE (target.isInterestedInDragSource (forged));
    juce::DragAndDropTarget::SourceDetails honest (juce::var ("quorvane.appkit.chrome/register:0"),
                                                   &cell->registerButton (0), {});
    EXPECT_TRUE (target.isInterestedInDragSource (honest));
    // Here the text is fine and the source is no register button at all.
    juce::DragAndDropTarget::SourceDetails strange (juce::var ("quorvane.appkit.chrome/register:1"), window.get(), {});
    EXPECT_FALSE (target.isInterestedInDragSource (strange));

    // A register button of another cell, dragged through a container further up.
    CompareCell other (4, {});
    // Text and source agree on register 1, so the refusal can rest on nothing but the button's
    // belonging to another cell.
    juce::DragAndDropTarget::SourceDetails foreign (juce::var ("quorvane.appkit.chrome/register:1"),
                                                    &other.registerButton (1), {});
    EXPECT_FALSE (target.isInterestedInDragSource (foreign));
}

TEST_F (CompareCellTest, StateSetsTogglesMarksAndArrows)
{
    CompareState s;
    s.active = 2;
    // Eight marks for a cell of four registers: the surplus ones must do no harm, and the loop
    // below compares the first four.
    s.filled = { true, false, true, false, true, true, true, true };
    s.canUndo = true;
    s.undoLabel = "Decay";
    s.canRedo = false;
    // A label without a step to redo. The tooltip must leave it out and say plain "Redo".
    s.redoLabel = "Mix";
    cell->setState (s);

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (cell->registerButton (i).getToggleState(), i == 2);
        EXPECT_EQ (cell->registerButton (i).filled, s.filled[static_cast<std::size_t> (i)]);
    }
    EXPECT_TRUE (cell->undoButton().isEnabled());
    EXPECT_FALSE (cell->redoButton().isEnabled());

    // The expected text is built from the key press itself, because the command modifier is named
    // differently on macOS than on other systems.
    const auto ctrlZ = juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0).getTextDescription();
    const auto ctrlShiftZ =
        juce::KeyPress ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0)
            .getTextDescription();
    EXPECT_EQ (cell->undoButton().getTooltip(), "Undo Decay (" + ctrlZ + ")");
    EXPECT_EQ (cell->redoButton().getTooltip(), "Redo (" + ctrlShiftZ + ")");
    EXPECT_TRUE (ctrlShiftZ.containsIgnoreCase ("shift"));

    // The state does not notify: no callback ran.
    EXPECT_EQ (recorder.calls, CallList {});
}

TEST_F (CompareCellTest, HistoryArrowsClickOnlyWhenTheHistoryAllows)
{
    // No state has been set yet, so there is no history and neither arrow may answer.
    mouse->click (mouse->centreOf (cell->undoButton()));
    mouse->click (mouse->centreOf (cell->redoButton()));
    EXPECT_EQ (recorder.calls, CallList {});

    CompareState s;
    s.canUndo = true;
    s.canRedo = true;
    cell->setState (s);
    mouse->click (mouse->centreOf (cell->undoButton()));
    mouse->click (mouse->centreOf (cell->redoButton()));
    EXPECT_EQ (recorder.calls, (CallList { "undo", "redo" }));
    // The label is empty although a step exists, and no second space may be left before the
    // bracket.
    EXPECT_EQ (cell->undoButton().getTooltip(),
               "Undo (" + juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0).getTextDescription() + ")");
}

TEST_F (CompareCellTest, EmptyCallbacksDoNothing)
{
    cell->callbacks = {};
    CompareState s;
    // Both arrows are enabled so that the undo click really reaches the place where the missing
    // callback would be called.
    s.canUndo = s.canRedo = true;
    cell->setState (s);
    mouse->click (centreOfRegister (0));
    mouse->click (centreOfRegister (1), true);
    mouse->dragTo (centreOfRegister (0), centreOfRegister (3));
    mouse->click (mouse->centreOf (cell->undoButton()));
    pumpFor (50);
    SUCCEED();
}

TEST (HistoryTooltip, NamesTheStepOnlyWhenThereIsOne)
{
    const juce::KeyPress key ('z', juce::ModifierKeys::commandModifier, 0);
    const auto k = " (" + key.getTextDescription() + ")";
    EXPECT_EQ (detail::historyTooltip ("Undo", true, "Decay", key), "Undo Decay" + k);
    EXPECT_EQ (detail::historyTooltip ("Undo", false, "Decay", key), "Undo" + k);
    // A step without a label reads the same as no step.
    EXPECT_EQ (detail::historyTooltip ("Undo", true, {}, key), "Undo" + k);
}

// "Dim text at alpha 1" keeps the dim text's own alpha: the idle arrow is
// as translucent as the theme's dim text, not opaque white.
TEST_F (CompareCellTest, IdleArrowsKeepTheDimTextsAlpha)
{
    CompareState s;
    s.canUndo = true;
    cell->setState (s);
    // The cell covers x 20 to 180 and y 10 to 40. A pointer over an arrow could change its colour
    // and spoil the measurement.
    mouse->move ({ 390.0f, 55.0f }); // away from the cell

    // The alpha most pixels of the arrow have (where arc and head overlap it adds up).
    const auto usualAlpha = [] (juce::Component& c) {
        const auto image = c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);
        // Takes the most frequent alpha. Values up to 20 are skipped, or the empty background
        // would win; on a tie the higher alpha is taken.
        std::map<int, int> counts;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const int a = image.getPixelAt (x, y).getAlpha(); a > 20)
                    ++counts[a];
        int best = 0, bestCount = 0;
        for (const auto& [a, n] : counts)
            if (n > bestCount || (n == bestCount && a > best))
            {
                best = a;
                bestCount = n;
            }
        return best;
    };
    EXPECT_NEAR (usualAlpha (cell->undoButton()), 0x99, 3);                           // enabled: textDim as it is
    // 0x99 is 153, and 153 * 0.35 = 53.55 rounds to 54, which is still above the cut-off of 20. An
    // arrow drawn opaque would give 255 in the line before.
    EXPECT_NEAR (usualAlpha (cell->redoButton()), juce::roundToInt (0x99 * 0.35), 3); // disabled
}
