// The VST3's editor embedded in a host's window, as Debian's hosts show it:
// the framework's own VST3 hosting puts the plug-in's view into a window of
// this program, and the display server shows what a user would see.

#include "support/BareDisplay.h"
#include "support/EditorLandmarks.h"
#include "support/MessagePump.h"
#include "support/Vst3HostWindow.h"
#include "support/WindowCapture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
// A display of this program's own, with the window manager's atoms in place,
// large enough that the editor at 150 % needs no fitting to it.
[[maybe_unused]] const bool prepared =
    test_support::useDisplayOfItsOwn ("2600x1400x24") && (test_support::prepareBareDisplay(), true);

std::unique_ptr<juce::AudioPluginInstance> loadPlugin()
{
    const auto bundle = juce::File (TARNWICK_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    if (types.size() != 1)
        return nullptr;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
    if (instance != nullptr)
        instance->prepareToPlay (48000.0, 512);
    return instance;
}

// The host's window, with what the tests read from it.
struct HostWindow : test_support::Vst3HostWindow
{
    using Vst3HostWindow::Vst3HostWindow;

    test_support::Picture picture()
    {
        testing_support::pumpMessages (50);
        return test_support::captureWindow ((unsigned long)(juce::pointer_sized_uint)getWindowHandle());
    }

    // The plug-in paints on its own time: the picture once what a user sees is there.
    test_support::Picture pictureOnceShown (float scale, int tolerance)
    {
        test_support::Picture shot;
        for (int waited = 0; waited < 8000; waited += 100)
        {
            shot = picture();
            if (! shot.empty() &&
                test_support::landmarksShown ([&] (int x, int y) { return shot.at (x, y); }, 0, 0, scale, tolerance))
                break;
            testing_support::pumpMessages (50);
        }
        return shot;
    }

};

void expectLandmarks (const test_support::Picture& picture, juce::Point<int> origin, float scale, int tolerance)
{
    for (const auto& mark : test_support::editorLandmarks)
    {
        const int x = origin.x + (int)((float)mark.x * scale), y = origin.y + (int)((float)mark.y * scale);
        ASSERT_TRUE (x < picture.width && y < picture.height) << mark.what;
        EXPECT_TRUE (test_support::looksLike (picture.at (x, y), mark.rgb, tolerance))
            << mark.what << " at " << x << ", " << y << " is " << test_support::hex (picture.at (x, y)) << " at "
            << scale;
    }
}
} // namespace

TEST (Vst3Editor, EmbedsInTheHostsWindowAndFollowsItsContentScale)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> view (plugin->createEditorIfNeeded());
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (view->getWidth(), 1280);
    EXPECT_EQ (view->getHeight(), 600);

    {
        HostWindow window (*view);
        const auto picture = window.pictureOnceShown (1.0f, 10);
        ASSERT_FALSE (picture.empty());
        picture.save (test_support::screenshotPath ("vst3-host.png"));
        EXPECT_EQ (picture.width, 1280);
        EXPECT_EQ (picture.height, 600);
        expectLandmarks (picture, {}, 1.0f, 10);

        // The host's content scale reaches the plug-in: the same layout, larger.
        view->setScaleFactor (1.5f);
        testing_support::pumpMessages (300);
        const auto scaled = window.pictureOnceShown (1.5f, 16);
        scaled.save (test_support::screenshotPath ("vst3-host-150.png"));
        EXPECT_EQ (scaled.width, 1920);
        EXPECT_EQ (scaled.height, 900);
        expectLandmarks (scaled, {}, 1.5f, 16);
    }
    view.reset();
    plugin.reset();
}
