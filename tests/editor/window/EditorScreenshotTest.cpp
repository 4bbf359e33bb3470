// The whole editor as a user sees it: painted, and read back from the
// display server, checked at computed positions; pictures of the editor at
// both design widths and at zoom 200 %, of its options menu and of the DSP
// load panel go to screenshots/.

#include "EditorRig.h"
#include "editor/shared/Screenshots.h"
#include "editor/window/LoadPanel.h"
#include "support/EditorLandmarks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace
{
using test_support::editorLandmarks;

std::uint32_t rgbAt (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getARGB() & 0xFFFFFFu; }

void expectLandmarks (const juce::Image& image, const char* source)
{
    for (const auto& mark : editorLandmarks)
    {
        const auto seen = rgbAt (image, mark.x, mark.y);
        EXPECT_TRUE (test_support::looksLike (seen, mark.rgb))
            << source << ": " << mark.what << " at " << mark.x << ", " << mark.y << " is " << test_support::hex (seen)
            << ", not " << test_support::hex (mark.rgb);
    }
}
bool showsEveryLandmark (const juce::Image& image)
{
    return std::all_of (std::begin (editorLandmarks), std::end (editorLandmarks), [&] (const auto& mark) {
        return test_support::looksLike (rgbAt (image, mark.x, mark.y), mark.rgb);
    });
}
} // namespace

TEST (EditorScreenshot, TheWholeWindowIsThereAtItsPlaces)
{
    rig::Editor e;
    ASSERT_TRUE (rig::pumpUntil ([&] { return e.editor->lastRefresh > 0.0; }, 5000));
    testing_support::pumpMessages (300);
    const auto painted = e.editor->createComponentSnapshot (e.editor->getLocalBounds(), true, 1.0f);
    shots::save (painted, "editor.png");
    expectLandmarks (painted, "painted");

    // On a loaded machine the display server may show the window's first
    // paint a while after the editor made it: look again until it is there.
    auto shown = shots::screen (e.editor->getScreenBounds());
    for (int tries = 0; tries < 50 && ! showsEveryLandmark (shown); ++tries)
    {
        testing_support::pumpMessages (100);
        shown = shots::screen (e.editor->getScreenBounds());
    }
    shots::save (shown, "editor-screen.png");
    expectLandmarks (shown, "on the screen");
}

TEST (EditorScreenshot, TheWideLayoutAndTheLargestZoomKeepEveryPart)
{
    {
        rig::Editor e (1700, 600);
        e.plugin.setReal ("mode", 2.0f);
        for (int i = 0; i < 8; ++i)
            e.tick();
        testing_support::pumpMessages (300);
        const auto image = e.editor->createComponentSnapshot (e.editor->getLocalBounds(), true, 1.0f);
        shots::save (image, "editor-1700.png");
        // The mix handle moved right with the column, 420 pixels.
        EXPECT_TRUE (test_support::looksLike (rgbAt (image, 1225 + 420, 384), 0xEE8A49));
    }
    {
        rig::Editor e (2560, 1200);
        testing_support::pumpMessages (300);
        const auto image = e.editor->createComponentSnapshot (e.editor->getLocalBounds(), true, 1.0f);
        shots::save (image, "editor-200.png");
        for (const auto& mark : editorLandmarks)
            EXPECT_TRUE (test_support::looksLike (rgbAt (image, 2 * mark.x + 1, 2 * mark.y + 1), mark.rgb, 16))
                << "at 200 %: " << mark.what;
    }
}

TEST (EditorScreenshot, TheOptionsMenuAndTheLoadPanel)
{
    rig::Editor e;
    testing_support::pumpMessages (200);
    e.editor->showOptions();
    testing_support::pumpMessages (400);
    shots::save (shots::screen ({ 0, 0, 1920, 1080 }), "editor-options.png");
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    testing_support::pumpMessages (200);

    auto& load = e.processor().dspLoad;
    for (int i = 0; i < reverb::DspLoad::historySize; ++i)
        load.history[(size_t)i] = 20.0f + 15.0f * std::sin ((float)i * 0.3f) + (i % 37 == 0 ? 90.0f : 0.0f);
    load.mean[0] = 11.2f;
    load.mean[3] = 14.9f;
    load.worst[0] = 38.0f;
    load.worst[3] = 104.0f;
    load.overruns = 2;
    e.editor->showLoadPanel();
    testing_support::pumpMessages (400);
    ASSERT_NE (e.editor->loadCallout.getComponent(), nullptr);
    const auto box = e.editor->loadCallout->getScreenBounds();
    EXPECT_GE (box.getWidth(), reverb::LoadPanel::panelWidth);
    shots::save (shots::screen (box.expanded (20).getIntersection ({ 0, 0, 1920, 1080 })), "editor-dsp-load.png");
    // Closing the window with the panel open takes the callout with it.
    juce::Component::SafePointer<juce::CallOutBox> callout (e.editor->loadCallout.getComponent());
    e.close();
    testing_support::pumpMessages (100);
    EXPECT_EQ (callout.getComponent(), nullptr);
}
