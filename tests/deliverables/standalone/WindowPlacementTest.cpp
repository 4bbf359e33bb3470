// The standalone program's window where the display server puts it: a zoom
// near a screen edge keeps the window on the screen. Built twice: on a bare
// display of its own, and with a window manager on it (TARNWICK_TEST_WITH_WM).

#include "deliverables/standalone/StandaloneWindow.h"
#include "editor/window/ReverbEditor.h"
#include "plugin/EditorFactory.h"
#include "support/BareDisplay.h"
#include "support/MessagePump.h"
#include "support/WindowCapture.h"
#include "support/WindowManager.h"

#include <gtest/gtest.h>

#include <cstdlib>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
#if TARNWICK_TEST_WITH_WM
constexpr const char* variant = "wm";
[[maybe_unused]] const bool prepared = test_support::useDisplayOfItsOwn() && test_support::startWindowManager();
#else
constexpr const char* variant = "bare";
[[maybe_unused]] const bool prepared = test_support::useDisplayOfItsOwn() && (test_support::prepareBareDisplay(), true);
#endif

using testing_support::findChild;

using testing_support::pumpUntil;

struct Program
{
    Program()
    {
        // No audio interface, whatever the machine has: nothing here needs one.
        const auto config = juce::File::createTempFile ("alsa.conf");
        config.create();
        setenv ("ALSA_CONFIG_PATH", config.getFullPathName().toRawUTF8(), 1);
        setenv ("JACK_DEFAULT_SERVER", ("none-" + juce::String (getpid())).toRawUTF8(), 1);
        reverb::setEditorFactory (&reverb::createReverbEditor);

        window = std::make_unique<reverb::StandaloneWindow> (settings, [] {
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
            return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
        });
        window->setVisible (true);
        editor = findChild<reverb::ReverbEditor> (*window);
        pumpUntil ([this] { return editor != nullptr && editor->isShowing() && editor->lastRefresh > 0.0; }, 8000);
        testing_support::pumpMessages (300);
    }

    ~Program()
    {
        window = nullptr;
        testing_support::pumpMessages (100);
    }

    unsigned long handle() const { return (unsigned long)(juce::pointer_sized_uint)window->getWindowHandle(); }

    // The window with its frame, as the server shows it.
    juce::Rectangle<int> onScreen() const
    {
        const auto area = test_support::placeOnScreen (handle());
        juce::BorderSize<int> frame;
        if (auto* peer = window->getPeer())
            if (const auto size = peer->getFrameSizeIfPresent())
                frame = *size;
        return frame.addedTo (juce::Rectangle<int> (area.x, area.y, area.width, area.height));
    }

    // Moves the window as a user would drag it, and waits until the server has it there.
    bool moveTo (juce::Point<int> topLeft)
    {
        window->setTopLeftPosition (topLeft);
        return pumpUntil ([&] { return test_support::placeOnScreen (handle()).x == topLeft.x; }, 3000);
    }

    juce::PropertySet settings;
    std::unique_ptr<reverb::StandaloneWindow> window;
    reverb::ReverbEditor* editor = nullptr;
};

juce::Rectangle<int> userArea()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
}
} // namespace

TEST (StandaloneWindowPlacement, AZoomNearTheScreenEdgeKeepsTheWindowOnTheScreen)
{
    ASSERT_TRUE (prepared) << "no display of its own" << (TARNWICK_TEST_WITH_WM ? " with a window manager" : "");
    Program p;
    ASSERT_NE (p.editor, nullptr);
    ASSERT_EQ (p.editor->getHeight(), 600);

    struct Case
    {
        juce::Point<int> at;
        int zoomChoice, height;
    };
    // 125 % from the right part of the screen, from its lower part, and from its lower right.
    for (const auto& c : { Case { { 316, 100 }, 42, 750 }, Case { { 200, 400 }, 42, 750 }, Case { { 500, 380 }, 42, 750 } })
    {
        p.editor->handleOption (41);
        ASSERT_TRUE (p.moveTo (c.at)) << "the window did not move to " << c.at.toString();
        p.editor->handleOption (c.zoomChoice);
        EXPECT_EQ (p.editor->getHeight(), c.height);

        // The server follows within a moment; every part of the window stays in the user area.
        const auto area = userArea();
        EXPECT_TRUE (pumpUntil ([&] { return area.contains (p.onScreen()); }, 3000))
            << "from " << c.at.toString() << " at zoom choice " << c.zoomChoice << " the window lies at "
            << p.onScreen().toString() << ", outside " << area.toString();
        EXPECT_TRUE (area.contains (p.window->getBounds())) << "the window knows itself at "
                                                            << p.window->getBounds().toString();
    }
    testing_support::pumpMessages (500); // painted at its new size
    test_support::captureWindow (test_support::rootWindow())
        .save (test_support::screenshotPath (std::string ("standalone-zoom-edge-") + variant + ".png"));

    // A window that stays inside as it is is not moved.
    p.editor->handleOption (41);
    ASSERT_TRUE (p.moveTo ({ 250, 120 }));
    p.editor->handleOption (40);
    testing_support::pumpMessages (300);
    EXPECT_EQ (p.window->getPosition(), juce::Point<int> (250, 120));
    EXPECT_EQ (test_support::placeOnScreen (p.handle()).x, 250);
}
