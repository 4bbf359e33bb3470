// The editor alone in a desktop window, as a plug-in host holds it, with
// keys sent through the display server. A key that the editor's process has
// already read off the display while asking it something else, with nothing
// coming after it, still acts: the framework handles the display's events
// only when new bytes come, and none may come for a long while.

#include "EditorRig.h"
#include "support/XInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

TEST (EditorDisplayEvents, AKeyReadWhileTheEditorAsksTheDisplaySomethingActs)
{
    test_support::XInput input;
    ASSERT_TRUE (input.ready());
    rig::Editor e;
    auto& ed = *e.editor;
    auto* peer = e.window.getPeer();
    ASSERT_NE (peer, nullptr);

    // The pointer away from the window: no hover, no tip, nothing to draw.
    const auto away = e.window.getScreenBounds().getBottomRight() + juce::Point<int> (100, 100);
    input.moveTo (away.x, away.y);
    input.flush();
    ed.grabKeyboardFocus();
    ASSERT_TRUE (rig::pumpUntil ([&] { return peer->isFocused() && ed.hasKeyboardFocus (true); }, 2000));
    testing_support::pumpMessages (500);

    const struct
    {
        const char* asked;
        std::function<void()> ask;
    } questions[] = {
        { "who has the focus", [&] { (void)peer->isFocused(); } },
        { "where the pointer is", [] { (void)juce::ModifierKeys::getCurrentModifiersRealtime(); } },
    };
    const auto activeRegister = [&] { return e.plugin.history().activeRegister(); };

    for (const auto& q : questions)
        for (const int target : { 1, 0, 2 })
        {
            SCOPED_TRACE (std::string (q.asked) + ", register " + std::to_string (target));
            input.key (std::to_string (target + 1));
            input.sync(); // the key is on its way to the editor's process
            q.ask(); // the answer comes after the key, which is read and left waiting
            EXPECT_TRUE (rig::pumpUntil ([&] { return activeRegister() == target; }, 1000));
            testing_support::pumpMessages (100);
        }
}
