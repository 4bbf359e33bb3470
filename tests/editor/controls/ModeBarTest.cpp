#include "editor/controls/ModeBar.h"
#include "appkit/Look.h"
#include "editor/shared/GuiRig.h"
#include "editor/shared/ModeColours.h"
#include "editor/shared/ProcessorRig.h"

#include <gtest/gtest.h>

using reverb::ui::ModeBar;
namespace palette = reverb::ui::palette;

namespace
{
class ModeBarTest : public ::testing::Test
{
protected:
    void make (int width, int height = 40)
    {
        bar = std::make_unique<ModeBar> (plugin.handle ("mode"));
        bar->setBounds (10, 10, width, height);
        window.addAndMakeVisible (*bar);
        mouse = std::make_unique<gui::Pointer> (*bar);
        plugin.settle();
    }

    float mode() { return plugin.real ("mode"); }

    rig::Plugin plugin;
    gui::TestWindow window { { 40, 40, 760, 80 } };
    std::unique_ptr<ModeBar> bar;
    std::unique_ptr<gui::Pointer> mouse;
};
} // namespace

TEST (ModeColours, OnePerModeClamped)
{
    EXPECT_EQ (reverb::ui::modeColour (0), palette::accent);
    EXPECT_EQ (reverb::ui::modeColour (1), juce::Colour (0xFF5EC8FF));
    EXPECT_EQ (reverb::ui::modeColour (2), juce::Colour (0xFF62D2A2));
    EXPECT_EQ (reverb::ui::modeColour (3), juce::Colour (0xFFF06292));
    EXPECT_EQ (reverb::ui::modeColour (7), reverb::ui::modeColour (3));
    EXPECT_EQ (reverb::ui::modeColour (-2), reverb::ui::modeColour (0));
}

TEST_F (ModeBarTest, TabsAreAQuarterOfTheWidth)
{
    make (700);
    EXPECT_EQ (bar->tabWidth(), 175);
    const struct
    {
        float x;
        int tab;
    } cases[] = { { 0, 0 }, { 174.9f, 0 }, { 175, 1 }, { 350, 2 }, { 699, 3 }, { 700, -1 }, { 900, -1 }, { -1, -1 } };
    for (const auto& c : cases)
        EXPECT_EQ (bar->tabAt (c.x), c.tab) << c.x;

    bar->setSize (3, 40);
    EXPECT_EQ (bar->tabWidth(), 1);
    EXPECT_EQ (bar->tabAt (2.0f), 2);
    EXPECT_EQ (bar->tabAt (3.0f), 3);
    EXPECT_EQ (bar->tabAt (4.0f), -1);
}

TEST_F (ModeBarTest, AClickSelectsAModeAsOneLabelledStep)
{
    make (700);
    mouse->click ({ 350.0f, 20.0f });
    EXPECT_EQ (mode(), 2.0f);
    EXPECT_EQ (plugin.host.begins.size(), 1u);
    EXPECT_EQ (plugin.host.ends.size(), 1u);
    ASSERT_EQ (plugin.history().activeHistory().undo.size(), 1u);
    EXPECT_EQ (plugin.history().undoLabel(), "Mode");

    mouse->click ({ 699.0f, 20.0f });
    EXPECT_EQ (mode(), 3.0f);
    mouse->click ({ 10.0f, 5.0f });
    EXPECT_EQ (mode(), 0.0f);
    EXPECT_EQ (plugin.history().activeHistory().undo.size(), 3u);
}

TEST_F (ModeBarTest, AClickOnTheSelectedTabOpensNoGestureButStillTicks)
{
    make (700);
    mouse->move ({ 100.0f, 20.0f });
    ASSERT_EQ (bar->hoveredTab(), 0);
    mouse->down ({ 100.0f, 20.0f });
    mouse->up ({ 100.0f, 20.0f });
    EXPECT_TRUE (plugin.host.begins.empty());
    EXPECT_FALSE (plugin.history().canUndo());
    EXPECT_NEAR (bar->glowOf (0), 0.28f, 1e-6f); // the click ran one tick
}

TEST_F (ModeBarTest, ClicksBeyondTheFourTabsDoNothing)
{
    make (702); // tabs of 175: x 700 and 701 lie on no tab
    mouse->click ({ 700.5f, 20.0f });
    EXPECT_EQ (mode(), 0.0f);
    EXPECT_TRUE (plugin.host.begins.empty());
    EXPECT_EQ (bar->tip ({ 701.0f, 5.0f }), "");
}

TEST_F (ModeBarTest, GlowRisesAndFallsByTheTick)
{
    make (700);
    mouse->move ({ 400.0f, 20.0f });
    EXPECT_EQ (bar->hoveredTab(), 2);

    float expected = 0.0f;
    int ticks = 0;
    while (bar->glowOf (2) < 1.0f && ticks < 50)
    {
        bar->tick();
        ++ticks;
        expected += (1.0f - expected) * 0.28f;
        if (1.0f - expected < 0.02f)
            expected = 1.0f;
        ASSERT_NEAR (bar->glowOf (2), expected, 1e-6f);
    }
    EXPECT_EQ (ticks, 12); // about 0.4 s at 30 Hz

    mouse->move ({ 10.0f, 20.0f });
    bar->tick();
    EXPECT_NEAR (bar->glowOf (2), 0.72f, 1e-6f);
    EXPECT_NEAR (bar->glowOf (0), 0.28f, 1e-6f);

    window.removeChildComponent (bar.get()); // the mouse leaves
    window.addAndMakeVisible (*bar);
    bar->mouseExit (gui::directEvent (*bar, {}));
    for (int i = 0; i < 12; ++i)
        bar->tick();
    EXPECT_EQ (bar->glowOf (2), 0.0f);
    EXPECT_EQ (bar->glowOf (0), 0.0f);
}

TEST_F (ModeBarTest, TipsNameTheTabs)
{
    make (700);
    EXPECT_EQ (bar->tip ({ 10.0f, 5.0f }), "Plate");
    EXPECT_EQ (bar->tip ({ 200.9f, 5.0f }), "Hall");
    EXPECT_EQ (bar->tip ({ 350.0f, 5.0f }), "Ambience");
    EXPECT_EQ (bar->tip ({ 699.9f, 5.0f }), "Room");
    EXPECT_EQ (bar->tip ({ 700.0f, 5.0f }), "");
}

namespace
{
// The colour of the stripe across the selected tab's top and a point of the
// outline of another tab.
juce::Colour stripeOf (juce::Image& shot, int tab) { return shot.getPixelAt (10 + 175 * tab + 88, 10 + 1); }
} // namespace

TEST_F (ModeBarTest, SelectedTabIsWarnUnlessColourful)
{
    make (700);
    plugin.setReal ("mode", 1.0f);
    bar->tick();

    auto plain = window.snapshot();
    EXPECT_EQ (stripeOf (plain, 1), palette::warn);

    bar->setColourful (true);
    auto colourful = window.snapshot();
    EXPECT_EQ (stripeOf (colourful, 1), reverb::ui::modeColour (1));

    // The baseline is open under the selected tab only: elsewhere its violet
    // wash makes the last row bluer than the one above.
    const auto lineAt = [&plain] (int x) {
        const int baseline = 10 + 39;
        return plain.getPixelAt (10 + x, baseline).getBlue() - plain.getPixelAt (10 + x, baseline - 1).getBlue();
    };
    EXPECT_GT (lineAt (100), 8);
    EXPECT_LT (std::abs (lineAt (175 + 88)), 3);
    EXPECT_GT (lineAt (350 + 88), 8);
    EXPECT_GT (lineAt (175 + 1), 8); // the line reaches 3 pixels into the tab
    EXPECT_LT (std::abs (lineAt (175 + 4)), 3);
}
