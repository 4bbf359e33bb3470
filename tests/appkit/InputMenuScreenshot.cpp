// The input menu on screen, as a user sees it: a window titled "Tarnwick
// Reverb" with an input button, its menu open over it with the live input
// list of a ten-input interface. The picture goes to the build folder
// (screenshots/input-menu.png) for a person to look at; the test checks that
// the list is on screen at its size, in its colours.

#include "support/BareDisplay.h"
#include "StandaloneRig.h"

#include "appkit/Look.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

using namespace test_support;
using quorvane::appkit::InputList;
using quorvane::appkit::standalone_inputs_held::StandaloneInputs;
namespace palette = reverb::ui::palette;

namespace
{
class InputMenuScreenshot : public ::testing::Test
{
protected:
    test_support::BareDisplayFirst display;
    juce::ScopedJuceInitialiser_GUI framework;
};

juce::File screenshotFile()
{
    const auto build = juce::SystemStats::getEnvironmentVariable ("TARNWICK_BUILD_DIR", {});
    // Without the build variable the picture goes below the working directory.
    const auto folder = build.isNotEmpty() ? juce::File (build) : juce::File::getCurrentWorkingDirectory();
    return folder.getChildFile ("screenshots").getChildFile ("input-menu.png");
}

// The whole screen, read back from the X server.
juce::Image captureScreen (const juce::File& file)
{
    // The folder must exist before the external import program writes into it.
    file.getParentDirectory().createDirectory();
    juce::ChildProcess import;
    if (! import.start (juce::StringArray { "import", "-window", "root", file.getFullPathName() }))
        return {};
    import.waitForProcessToFinish (20000);
    // Gives an invalid image when there is no readable picture, which the caller checks with
    // isValid(). The wait before it blocks the message thread for up to 20 seconds, so timers
    // stand still meanwhile.
    return juce::ImageFileFormat::loadFrom (file);
}

// The style the editor hands the picker.
StandaloneInputs::Config editorConfig (juce::PropertySet& choices)
{
    StandaloneInputs::Config config;
    // Hands out the caller's own property set by address, so it must outlive the config and
    // whatever copies it. Choices made in the test stay in that set.
    config.settings = [&choices] (juce::AudioProcessor&) { return &choices; };
    auto& style = config.style;
    style.backgroundColour = palette::bgRaised.getARGB();
    style.titleColour = style.textColour = palette::textDim.getARGB();
    style.selectedColour = palette::warn.getARGB();
    style.selectedFillColour = palette::bgPanel.getARGB();
    style.meterColour = palette::accent.getARGB();
    style.meterHotColour = palette::warn.getARGB();
    style.font = [] (float height) { return reverb::ui::textFont (height); };
    return config;
}

class ButtonPanel : public juce::Component
{
public:
    ButtonPanel()
    {
        addAndMakeVisible (button);
        // Setting the size calls resized(), which puts the button at x = 640 - 140 = 500; the
        // button is therefore added first.
        setSize (640, 360);
    }
    void paint (juce::Graphics& g) override { g.fillAll (palette::bgDeep); }
    void resized() override { button.setBounds (getWidth() - 140, 14, 110, 26); }

    juce::TextButton button;
};

TEST_F (InputMenuScreenshot, TheInputMenuShowsTheLiveInputList)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    StandaloneRig rig ({ { "Fake Interface", 10 } });
    auto* picker = new StandaloneInputs::Picker (*rig.holder, editorConfig (rig.choices));
    // Indices count from 0 and labels from 1: a plain click on 2 chooses IN 3, and a click on 3
    // with Alt held adds IN 4 to it.
    picker->click (2, {});
    picker->click (3, juce::ModifierKeys (juce::ModifierKeys::altModifier));
    ASSERT_EQ (StandaloneInputs::buttonLabel(), "IN 3, IN 4");

    // Live levels on a few inputs, as long as the menu is open.
    const auto levels = constants ({ 0.02f, 0.0f, 0.7f, 0.25f, 0.0f, 0.05f, 0.0f, 1.0f, 0.0f, 0.1f });
    // Timer callbacks come on the message thread, so blocks are rendered while the dispatch loop
    // below runs. The feed is declared after the rig and the levels it refers to, so it is
    // destroyed before them, also when an assertion leaves the test early.
    struct Feed : juce::Timer
    {
        std::function<void()> tick;
        void timerCallback() override { tick(); }
    } feed;
    feed.tick = [&] { rig.render (levels, 256); };
    feed.startTimer (10);

    juce::DocumentWindow window ("Tarnwick Reverb", palette::bgDeep, 0);
    ButtonPanel panel;
    panel.button.setButtonText (StandaloneInputs::buttonLabel());
    window.setContentNonOwned (&panel, true);
    window.setTopLeftPosition (200, 150);
    window.setVisible (true);

    // Declared before the menu, so that it outlives the menu that points to it.
    juce::LookAndFeel_V4 look (juce::LookAndFeel_V4::getMidnightColourScheme());
    look.setColour (juce::PopupMenu::backgroundColourId, palette::bgRaised);
    look.setColour (juce::PopupMenu::headerTextColourId, palette::text);
    juce::PopupMenu menu;
    menu.setLookAndFeel (&look);
    menu.addSectionHeader ("Input (kept for each interface on this machine)");
    picker->addTo (menu, false);

    juce::Image screen;
    // Both steps are queued because nothing is dispatched until the loop below starts. The window
    // gets 400 ms to appear, and the menu another 1200 ms to open and draw levels before the
    // picture is taken.
    juce::Timer::callAfterDelay (
        400, [&] { menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&panel.button)); });
    juce::Timer::callAfterDelay (1600, [&] {
        screen = captureScreen (screenshotFile());
        juce::PopupMenu::dismissAllActiveMenus();
        // Ends the loop started below. Until then that call does not return, so the locals
        // captured by reference are still alive when both steps run.
        juce::MessageManager::getInstance()->stopDispatchLoop();
    });
    juce::MessageManager::getInstance()->runDispatchLoop();

    ASSERT_TRUE (screen.isValid()) << "no screenshot at " << screenshotFile().getFullPathName();

    // The list (2 columns of 5: 332 x 188) in the raised background, with
    // the chosen inputs 3 and 4 outlined in the warning colour.
    const auto raised = palette::bgRaised;
    // Looks for the longest unbroken stretch of exactly the raised colour, in every second row and
    // every fourth column to save time. The limits of 300 and 150 lie below the list's 332 x 188,
    // since text, bars and chosen cells interrupt the colour.
    int widest = 0, tallest = 0;
    for (int y = 0; y < screen.getHeight(); y += 2)
    {
        int run = 0;
        for (int x = 0; x < screen.getWidth(); ++x)
        {
            run = screen.getPixelAt (x, y) == raised ? run + 1 : 0;
            widest = std::max (widest, run);
        }
    }
    for (int x = 0; x < screen.getWidth(); x += 4)
    {
        int run = 0;
        for (int y = 0; y < screen.getHeight(); ++y)
        {
            run = screen.getPixelAt (x, y) == raised ? run + 1 : 0;
            tallest = std::max (tallest, run);
        }
    }
    EXPECT_GE (widest, 300);
    EXPECT_GE (tallest, 150);

    const auto near = [] (juce::Colour a, juce::Colour b) {
        // Blended edges shift a colour slightly, so less than 12 off in each channel still counts.
        return std::abs (a.getRed() - b.getRed()) < 12 && std::abs (a.getGreen() - b.getGreen()) < 12 &&
               std::abs (a.getBlue() - b.getBlue()) < 12;
    };
    // These are totals over the whole screen, not just the list, so other things drawn in the two
    // colours count as well.
    int warm = 0, lilac = 0;
    for (int y = 0; y < screen.getHeight(); ++y)
        for (int x = 0; x < screen.getWidth(); ++x)
        {
            const auto p = screen.getPixelAt (x, y);
            warm += near (p, palette::warn) ? 1 : 0;
            lilac += near (p, palette::accent) ? 1 : 0;
        }
    EXPECT_GT (warm, 500) << "the chosen cells' outlines and the hot level bar of input 8";
    EXPECT_GT (lilac, 400) << "the level bars below the hot level";
    feed.stopTimer();

    // The menu lets go of the look while both still exist.
    menu.setLookAndFeel (nullptr);
    // The panel is declared after the window and so is destroyed first; the window gives it up
    // beforehand.
    window.clearContentComponent();
}
} // namespace
