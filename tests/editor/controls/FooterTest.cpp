#include "editor/controls/Footer.h"
#include "appkit/Look.h"
#include "editor/controls/TrimPot.h"
#include "editor/shared/GuiRig.h"
#include "editor/shared/ProcessorRig.h"

#include <gtest/gtest.h>

#include <cmath>

using reverb::ui::Footer;
using reverb::ui::TrimPot;
namespace palette = reverb::ui::palette;

namespace
{
constexpr int alt = juce::ModifierKeys::altModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int ctrl = juce::ModifierKeys::ctrlModifier;

// A footer of the editor's height with the two pots the editor gives it.
class FooterTest : public ::testing::Test
{
protected:
    void make (int width = 1280)
    {
        footer.setBounds (0, 566, width, 34);
        window.addAndMakeVisible (footer);
        for (const char* id : { "density", "mod" })
        {
            auto pot = std::make_unique<TrimPot> (plugin.handle (id),
                                                  juce::String (id) == "density" ? "Density" : "Mod", palette::accent);
            pot->onReport = [this] (const juce::String& name, const juce::String& value, bool active) {
                footer.showReport (name, value, active);
                reports.push_back (name + "=" + value + (active ? " on" : " off"));
            };
            pots.push_back (pot.get());
            footer.addControl (std::move (pot));
        }
        density = std::make_unique<gui::Pointer> (*pots[0]);
        plugin.settle();
    }

    float densityValue() { return plugin.parameter ("density").getValue(); }
    juce::Point<float> centre (juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); }

    rig::Plugin plugin;
    gui::TestWindow window { { 0, 0, 1300, 600 } };
    Footer footer;
    std::vector<TrimPot*> pots;
    std::unique_ptr<gui::Pointer> density;
    std::vector<juce::String> reports;
};
} // namespace

TEST_F (FooterTest, PotsTurnOnlyWithAlt)
{
    make();
    plugin.setReal ("density", 50.0f);
    const float start = densityValue();
    auto& pot = *pots[0];

    density->dragBy (centre (pot), { 0.0f, -40.0f });
    density->wheel (centre (pot), 0.0f, 1.0f);
    EXPECT_EQ (densityValue(), start);
    EXPECT_TRUE (plugin.host.begins.empty());

    density->hold (alt);
    density->down (centre (pot));
    density->hold (0); // Alt need not stay held
    density->drag (centre (pot) + juce::Point<float> (0.0f, -80.0f));
    density->up (centre (pot) + juce::Point<float> (0.0f, -80.0f));
    EXPECT_NEAR (densityValue(), start + 0.5f, 1e-5f);
    EXPECT_EQ (plugin.host.begins.size(), 1u);
    EXPECT_EQ (plugin.host.ends.size(), 1u);
    EXPECT_EQ (plugin.history().undoLabel(), "Density");
}

// Many Linux desktops take Alt-drag and Alt-wheel for themselves: Ctrl turns
// the pots as well; Shift alone does not.
TEST_F (FooterTest, CtrlTurnsThePotsAsAltDoes)
{
    make();
    auto& pot = *pots[0];
    const auto c = centre (pot);
    const struct
    {
        int mods;
        bool turns;
    } cases[] = { { ctrl, true }, { ctrl | shift, true }, { alt | ctrl, true }, { shift, false }, { 0, false } };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.mods);
        plugin.setReal ("density", 50.0f);
        const float start = densityValue();
        const float fine = (k.mods & shift) != 0 ? 0.1f : 1.0f;

        density->hold (k.mods);
        density->dragBy (c, { 0.0f, -40.0f });
        // Within one of the parameter's steps of 0.1 %.
        EXPECT_NEAR (densityValue(), k.turns ? start + 0.25f * fine : start, 1e-3f);

        const float dragged = densityValue();
        density->wheel (c, 0.0f, 1.0f);
        EXPECT_NEAR (densityValue(), k.turns ? dragged + 0.02f * fine : dragged, 1e-3f);
        density->hold (0);
        density->pause();
    }
}

TEST_F (FooterTest, AltDragOf160PixelsIsTheWholeRangeAndShiftIsTenTimesFiner)
{
    make();
    auto& pot = *pots[0];
    const auto c = centre (pot);

    plugin.setReal ("density", 0.0f);
    density->hold (alt);
    density->down (c);
    density->drag (c + juce::Point<float> (0.0f, -160.0f));
    density->up (c + juce::Point<float> (0.0f, -160.0f));
    EXPECT_FLOAT_EQ (densityValue(), 1.0f);
    density->pause();

    plugin.setReal ("density", 0.0f);
    density->hold (alt | shift);
    density->down (c);
    density->drag (c + juce::Point<float> (0.0f, -800.0f));
    EXPECT_NEAR (densityValue(), 0.5f, 1e-5f);

    // Releasing Shift in mid-drag goes on from the current value.
    density->hold (0);
    density->drag (c + juce::Point<float> (0.0f, -801.0f));
    EXPECT_NEAR (densityValue(), 0.5f, 1e-5f);
    density->drag (c + juce::Point<float> (0.0f, -817.0f));
    EXPECT_NEAR (densityValue(), 0.6f, 1e-5f);
    density->up (c + juce::Point<float> (0.0f, -817.0f));
    EXPECT_EQ (plugin.host.begins.size(), 2u);
}

TEST_F (FooterTest, WheelNeedsAltAndDoubleClickResetsWithout)
{
    make();
    auto& pot = *pots[1];
    gui::Pointer mouse (pot);
    const auto value = [this] { return plugin.parameter ("mod").getValue(); };
    ASSERT_FLOAT_EQ (value(), 0.5f);

    mouse.wheel (centre (pot), 0.0f, 0.2f);
    EXPECT_FLOAT_EQ (value(), 0.5f);
    mouse.hold (alt);
    mouse.wheel (centre (pot), 0.0f, 0.2f);
    EXPECT_NEAR (value(), 0.52f, 1e-6f);
    mouse.hold (alt | shift);
    mouse.wheel (centre (pot), 0.0f, -0.2f, true);
    EXPECT_NEAR (value(), 0.522f, 1e-6f);
    mouse.wheel (centre (pot), 0.3f, 0.0f);
    EXPECT_NEAR (value(), 0.522f, 1e-6f);
    EXPECT_EQ (plugin.host.begins.size(), 2u);

    mouse.hold (0);
    plugin.setReal ("mod", 20.0f);
    mouse.doubleClick (centre (pot));
    EXPECT_FLOAT_EQ (plugin.real ("mod"), 100.0f);
}

TEST_F (FooterTest, ATouchedPotReplacesTheReadoutUntilLeftOrReleased)
{
    make();
    auto& pot = *pots[0];
    const auto c = centre (pot);

    density->move (c);
    ASSERT_FALSE (reports.empty());
    EXPECT_EQ (reports.back(), "Density=100 % on");
    EXPECT_TRUE (footer.tip ({ 40.0f, 17.0f }) == "DSP load");

    // A drag held outside the pot keeps the report.
    density->hold (alt);
    density->down (c);
    density->drag (c + juce::Point<float> (100.0f, 16.0f));
    EXPECT_EQ (reports.back(), "Density=87.5 % on");
    density->drag (c + juce::Point<float> (100.0f, 24.0f));
    EXPECT_EQ (reports.back(), "Density=81.3 % on");
    density->up (c + juce::Point<float> (100.0f, 24.0f));
    EXPECT_EQ (reports.back(), "Density=81.3 % off");

    // Leaving without a drag hands the strip back.
    density->hold (0);
    density->move (c);
    EXPECT_EQ (reports.back(), "Density=81.3 % on");
    density->move (c + juce::Point<float> (0.0f, 100.0f));
    EXPECT_EQ (reports.back(), "Density=81.3 % off");
}

TEST_F (FooterTest, SyncControlsRefreshesThePotsAndTheirReport)
{
    make();
    density->move (centre (*pots[0]));
    reports.clear();
    plugin.setReal ("density", 20.0f);
    footer.syncControls();
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports.back(), "Density=20 % on");
    footer.syncControls();
    EXPECT_EQ (reports.size(), 1u);
}

TEST (FooterLayout, MiddleRowSpacing)
{
    const struct
    {
        int width;
        bool densityShown, modShown;
        int densityX, modX;
    } cases[] = {
        { 700, true, true, 338, 387 },  // gap (252 - 54) / 3 = 66, held at 22
        { 1280, true, true, 628, 677 }, // avail 832: gap 22
        { 520, true, true, 256, 289 },  // avail 72: gap (72 - 54) / 3 = 6
        { 500, true, true, 250, 281 },  // avail 52: gap 4, no room to centre
        { 700, false, true, -1, 362 },  // one pot: centred, no gap
        { 700, true, false, 362, -1 },
    };
    for (const auto& c : cases)
    {
        Footer footer;
        std::vector<juce::Component*> controls;
        for (int i = 0; i < 2; ++i)
        {
            auto control = std::make_unique<juce::Component>();
            controls.push_back (control.get());
            footer.addControl (std::move (control));
        }
        controls[0]->setVisible (c.densityShown);
        controls[1]->setVisible (c.modShown);
        footer.setBounds (0, 0, c.width, 34);
        footer.resized();

        if (c.densityX >= 0)
        {
            EXPECT_EQ (controls[0]->getBounds(), juce::Rectangle<int> (c.densityX, 4, 27, 26)) << c.width;
        }
        if (c.modX >= 0)
        {
            EXPECT_EQ (controls[1]->getBounds(), juce::Rectangle<int> (c.modX, 4, 27, 26)) << c.width;
        }
    }
}

TEST (FooterLayout, StripsAndAnchors)
{
    Footer footer;
    footer.setBounds (0, 566, 1280, 34);
    EXPECT_EQ (footer.cpuArea(), juce::Rectangle<int> (12, 0, 90, 34));
    EXPECT_EQ (footer.reportArea(), juce::Rectangle<int> (12, 0, 226, 34));
    EXPECT_EQ (footer.playButton(), juce::Rectangle<int> (1074, 5, 30, 24));
    EXPECT_EQ (footer.loopNameBox(), juce::Rectangle<int> (1108, 5, 152, 24));
    EXPECT_EQ (footer.loopAnchor.getBounds(), footer.loopNameBox());
    EXPECT_EQ (footer.cpuAnchor.getBounds(), footer.cpuArea());
    bool self = true, children = true;
    footer.cpuAnchor.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (footer.cpuAnchor.isVisible());

    footer.setBounds (0, 0, 100, 20);
    EXPECT_EQ (footer.cpuArea(), juce::Rectangle<int> (12, 0, 76, 20));
    EXPECT_EQ (footer.playButton(), juce::Rectangle<int> (2, 5, 16, 10));
    EXPECT_EQ (footer.loopNameBox(), juce::Rectangle<int> (22, 5, 58, 10));
}

TEST_F (FooterTest, ClicksActOnReleaseAndLoopControlsNeedLoops)
{
    make();
    int cpu = 0, play = 0, pick = 0;
    footer.onCpu = [&] { ++cpu; };
    footer.onPlayStop = [&] { ++play; };
    footer.onPickLoop = [&] { ++pick; };
    gui::Pointer mouse (footer);

    const auto playPoint = footer.playButton().getCentre().toFloat();
    const auto namePoint = footer.loopNameBox().getCentre().toFloat();

    mouse.click (playPoint);
    mouse.click (namePoint);
    EXPECT_EQ (play + pick, 0);
    EXPECT_EQ (footer.tip (playPoint), "");

    footer.setLoopState (true, false, {});
    mouse.down (playPoint);
    EXPECT_EQ (play, 0);
    mouse.up (playPoint);
    mouse.pause();
    mouse.click (namePoint);
    mouse.click ({ 40.0f, 17.0f });
    mouse.click ({ 500.0f, 17.0f });
    EXPECT_EQ (play, 1);
    EXPECT_EQ (pick, 1);
    EXPECT_EQ (cpu, 1);

    EXPECT_EQ (footer.tip (playPoint), "Play / stop");
    EXPECT_EQ (footer.tip (namePoint), "Pick a loop");
    EXPECT_EQ (footer.tip ({ 40.0f, 17.0f }), "DSP load");
    EXPECT_EQ (footer.tip ({ 500.0f, 17.0f }), "");
}

TEST (FooterReadout, LoadFollowsSixPercentPerTickInTenths)
{
    Footer footer;
    footer.followLoad (10.0f);
    EXPECT_FLOAT_EQ (footer.cpuSmoothed, 0.6f);
    EXPECT_FLOAT_EQ (footer.cpuShown, 0.6f);
    for (int i = 0; i < 200; ++i)
        footer.followLoad (10.0f);
    EXPECT_FLOAT_EQ (footer.cpuShown, 10.0f);
    footer.cpuSmoothed = 12.25f;
    footer.followLoad (12.25f);
    EXPECT_FLOAT_EQ (footer.cpuShown, 12.3f); // halves away from zero
}

namespace
{
// The columns that hold ink of the readout's text between two x positions.
std::vector<int> inkColumns (const juce::Image& image, int from, int to)
{
    std::vector<int> columns;
    for (int x = from; x < to; ++x)
        for (int y = 8; y < 26; ++y)
            if (image.getPixelAt (x, y).getBrightness() > 0.2f)
            {
                columns.push_back (x);
                break;
            }
    return columns;
}
} // namespace

TEST (FooterReadout, DigitsKeepTheirCells)
{
    juce::ScopedJuceInitialiser_GUI framework;
    Footer footer;
    footer.setBounds (0, 0, 1280, 34);
    const auto shoot = [&] (float load) {
        footer.cpuShown = load;
        return footer.createComponentSnapshot (footer.getLocalBounds());
    };

    // The number ends 16 pixels left of the readout's right edge (12 + 90).
    const auto nine = inkColumns (shoot (9.9f), 40, 86);
    const auto ten = inkColumns (shoot (10.0f), 40, 86);
    ASSERT_FALSE (nine.empty());
    ASSERT_FALSE (ten.empty());
    EXPECT_LE (nine.back(), 86);
    EXPECT_LE (ten.back(), 86);

    // The decimal point keeps its cell, the last digit stays right of it, and
    // the extra digit goes on the left.
    const auto font = reverb::ui::textFont (13.0f);
    const float digit = reverb::ui::textWidth (font, "0"), point = reverb::ui::textWidth (font, ".");
    const int pointFrom = (int)std::ceil (86.0f - digit - point), pointTo = (int)(86.0f - digit);
    const auto ninePoint = inkColumns (shoot (9.9f), pointFrom, pointTo);
    EXPECT_FALSE (ninePoint.empty());
    EXPECT_EQ (ninePoint, inkColumns (shoot (10.0f), pointFrom, pointTo));
    EXPECT_FALSE (inkColumns (shoot (10.0f), pointTo, 86).empty());
    EXPECT_LT (ten.front(), nine.front() - (int)digit / 2);
}

TEST (FooterReadout, ReportAndLoopNamePainting)
{
    juce::ScopedJuceInitialiser_GUI framework;
    Footer footer;
    footer.setBounds (0, 0, 1280, 34);

    footer.setLoopState (true, true, "drums.wav");
    auto playing = footer.createComponentSnapshot (footer.getLocalBounds());
    const auto button = footer.playButton();
    EXPECT_EQ (playing.getPixelAt (button.getCentreX(), button.getCentreY()), palette::warn); // the stop square

    footer.setLoopState (true, false, "drums.wav");
    auto stopped = footer.createComponentSnapshot (footer.getLocalBounds());
    EXPECT_NE (stopped.getPixelAt (button.getCentreX() - 3, button.getCentreY() - 3), palette::warn);
    EXPECT_EQ (stopped.getPixelAt (button.getX() + 3, button.getY() + 12), palette::bgRaised);

    footer.setLoopState (false, false, {});
    auto none = footer.createComponentSnapshot (footer.getLocalBounds());
    EXPECT_EQ (none.getPixelAt (button.getCentreX(), button.getCentreY()), palette::bgPanel);
}
