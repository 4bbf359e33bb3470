// The editor's tooltip window, which asks the display server where the
// pointer is several times a second, exists only while the pointer is over
// the editor and there is a tip to wait for or to show. The pointer moves
// through the display server, as a user's does.

#include "EditorRig.h"
#include "support/XInput.h"

#include <gtest/gtest.h>

namespace
{
bool hasTipWindow (const reverb::ReverbEditor& editor) { return editor.tipLayer.getNumChildComponents() > 0; }

bool tipShows (const reverb::ReverbEditor& editor)
{
    const auto* tips = editor.tooltips.current();
    return tips != nullptr && tips->isVisible();
}

struct Pointer
{
    void moveTo (juce::Point<int> p)
    {
        input.moveTo (p.x, p.y);
        input.flush();
    }
    test_support::XInput input;
};
} // namespace

TEST (EditorTooltips, TheWindowLivesWhileThePointerIsOverTheEditorAndATipStillShows)
{
    Pointer pointer;
    ASSERT_TRUE (pointer.input.ready());
    rig::Editor e;
    auto& ed = *e.editor;
    const auto outside = e.window.getScreenBounds().getBottomRight() + juce::Point<int> (60, 60);
    pointer.moveTo (outside);
    testing_support::pumpMessages (300);
    EXPECT_FALSE (hasTipWindow (ed)) << "the pointer is elsewhere";

    pointer.moveTo (ed.gear.getScreenBounds().getCentre());
    EXPECT_TRUE (rig::pumpUntil ([&] { return tipShows (ed); }, 2000)) << "over the gear: its tip shows";
    testing_support::pumpMessages (2000);
    EXPECT_TRUE (tipShows (ed)) << "a shown tip stays while the pointer rests";

    pointer.moveTo (outside);
    EXPECT_TRUE (rig::pumpUntil ([&] { return ! hasTipWindow (ed); }, 1000)) << "the pointer left the editor";
}

TEST (EditorTooltips, APointerRestingWhereNoTipShowsLetsTheWindowGoUntilItMovesAgain)
{
    Pointer pointer;
    ASSERT_TRUE (pointer.input.ready());
    rig::Editor e;
    auto& ed = *e.editor;
    // Inside the plot, away from the handles and the strip: no tip there.
    const auto plain = ed.spectrum.localPointToGlobal (juce::Point<int> (700, 420));
    ASSERT_EQ (ed.spectrum.tip ({ 700.0f, 420.0f }), "");
    pointer.moveTo (plain);
    EXPECT_TRUE (rig::pumpUntil ([&] { return hasTipWindow (ed); }, 1000)) << "the pointer came in";
    EXPECT_TRUE (rig::pumpUntil ([&] { return ! hasTipWindow (ed); }, 3000)) << "resting, with nothing to show";
    EXPECT_FALSE (tipShows (ed));

    pointer.moveTo (plain + juce::Point<int> (8, 0));
    EXPECT_TRUE (rig::pumpUntil ([&] { return hasTipWindow (ed); }, 1000)) << "the pointer moved again";
    pointer.moveTo (ed.gear.getScreenBounds().getCentre());
    EXPECT_TRUE (rig::pumpUntil ([&] { return tipShows (ed); }, 2000)) << "and tips show as before";
}
