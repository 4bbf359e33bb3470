#include "appkit/Look.h"
#include "editor/shared/TipParts.h"
#include "editor/shared/TooltipLook.h"
#include "editor/shared/TooltipTable.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace reverb::ui;

TEST (TooltipTable, RowsAtTheEdgesAndOutside)
{
    EXPECT_EQ (tipText (0), "Register A");
    EXPECT_EQ (tipText (11), "The interface's input that plays: one on both sides, two summed, or a stereo pair");
    EXPECT_EQ (tipText (21), "click to type a value.");
    EXPECT_EQ (tipText (22), "Dry: your guitar as it leaves the plugin (after Mix). The bar is its RMS (what the ear "
                             "weighs), the line on top its recent maximum.");
    EXPECT_EQ (tipText (24), "Mix: the balance of dry and wet - drag the bar, Shift for fine, double-click for the "
                             "default.");
    EXPECT_EQ (tipText (36), "Ducking");
    EXPECT_EQ (tipText (43), "Wet/dry balance");
    EXPECT_EQ (tipText (47), "Density - Alt-drag or Ctrl-drag to turn, double-click to reset");
    EXPECT_EQ (tipText (48), "Mod - Alt-drag or Ctrl-drag to turn, double-click to reset");
    EXPECT_EQ (tipText (49), "");
    EXPECT_EQ (tipText (-1), "");
    EXPECT_EQ (tipText (1 << 30), "");

    for (int id = 0; id < tipCount; ++id)
        EXPECT_TRUE (tipText (id).isNotEmpty()) << id;
}

TEST (TooltipTable, NamedRowsMatchTheirTexts)
{
    EXPECT_EQ (tipText (tips::plate + 3), "Room");
    EXPECT_EQ (tipText (tips::bassDecay), "Bass decay");
    EXPECT_EQ (tipText (tips::mixNotInPlay), "Mix: not in play while WET ONLY is on");
    EXPECT_EQ (tipText (tips::wetOnlyOff), "WET ONLY off: the Mix plays - click for the reverb alone");
    EXPECT_EQ (tipText (tips::dspLoad), "DSP load");
    EXPECT_EQ (tipText (tips::pickLoop), "Pick a loop");
    EXPECT_EQ (tipText (tips::none), "");
}

TEST (TooltipTable, GraphRowsAreNamed)
{
    const struct
    {
        int row;
        const char* text;
    } cases[] = {
        { tips::lowCut, "Low cut" },
        { tips::lowPass, "Low-pass" },
        { tips::bassMono, "Bass mono" },
        { tips::deesser, "De-esser" },
        { tips::width, "Width" },
        { tips::lowCutCorner, "Low cut corner" },
        { tips::lowPassCorner, "Low-pass corner" },
        { tips::monoCorner, "Mono corner" },
        { tips::deessBand, "De-ess band" },
        { tips::deessThreshold, "De-ess threshold" },
        { tips::widthLine, "Width line" },
        { tips::balance, "Wet/dry balance" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tipText (c.row), c.text) << c.row;
}

namespace
{
class TooltipGeometry : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI framework;
    TooltipLook look;
    const juce::Rectangle<int> editor { 0, 0, 1280, 600 };
};
} // namespace

TEST_F (TooltipGeometry, BoxIsTheTextPlusItsPadding)
{
    const auto layout = tooltipLayout ("Hall", juce::Colours::white);
    const auto box = look.getTooltipBounds ("Hall", { 100, 100 }, editor);
    EXPECT_EQ (box.getWidth(), (int)std::ceil (layout.getWidth() + 18.0f));
    EXPECT_EQ (box.getHeight(), (int)std::ceil (layout.getHeight() + 12.0f));
    EXPECT_GT (layout.getWidth(), 10.0f);
    EXPECT_LT (layout.getHeight(), 20.0f); // one line
}

TEST_F (TooltipGeometry, LongTipsWrapAt300)
{
    const auto text = tipText (tips::dryMeter);
    const auto layout = tooltipLayout (text, juce::Colours::white);
    EXPECT_LE (layout.getWidth(), 300.0f);
    EXPECT_GT (layout.getNumLines(), 1);
    EXPECT_LE (look.getTooltipBounds (text, { 10, 10 }, editor).getWidth(), 318);
}

TEST_F (TooltipGeometry, OpensAwayFromTheNearerEdges)
{
    const juce::String text = "Pre-delay";
    const auto first = look.getTooltipBounds (text, { 0, 0 }, editor);
    const int w = first.getWidth(), h = first.getHeight();

    const struct
    {
        juce::Point<int> mouse;
        juce::Point<int> topLeft;
    } cases[] = {
        { { 100, 100 }, { 124, 106 } },                    // upper left: right of and below
        { { 900, 100 }, { 900 - w - 12, 106 } },           // right half: to the left
        { { 100, 500 }, { 124, 500 - h - 6 } },            // lower half: above
        { { 900, 500 }, { 900 - w - 12, 500 - h - 6 } },   // lower right
        { { 640, 300 }, { 664, 306 } },                    // the centre counts as upper left
        { { 1270, 590 }, { 1270 - w - 12, 590 - h - 6 } }, // a corner
        { { 630, 295 }, { 654, 301 } },
        { { 1275, 5 }, { 1275 - w - 12, 11 } },
    };
    for (const auto& c : cases)
    {
        const auto box = look.getTooltipBounds (text, c.mouse, editor);
        EXPECT_EQ (box.getPosition(), c.topLeft) << c.mouse.toString();
        EXPECT_EQ (box.getWidth(), w);
        EXPECT_EQ (box.getHeight(), h);
    }
}

TEST_F (TooltipGeometry, StaysInsideTheArea)
{
    const juce::String text = tipText (tips::mixBar);
    const juce::Rectangle<int> small { 50, 40, 200, 120 };

    for (auto mouse : { juce::Point<int> { 60, 45 }, { 240, 45 }, { 60, 150 }, { 240, 150 }, { -100, -100 } })
    {
        const auto box = look.getTooltipBounds (text, mouse, small);
        EXPECT_TRUE (small.contains (box)) << mouse.toString() << " " << box.toString();
        EXPECT_EQ (box.getWidth(), 200);
    }

    const auto narrow = look.getTooltipBounds ("Hall", { 10, 10 }, { 0, 0, 30, 12 });
    EXPECT_EQ (narrow, juce::Rectangle<int> (0, 0, 30, 12));
}

TEST_F (TooltipGeometry, DrawsADarkBoxWithAVioletEdge)
{
    juce::Image image (juce::Image::ARGB, 120, 40, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        look.drawTooltip (g, "Hall", 120, 40);
    }
    EXPECT_EQ (image.getPixelAt (60, 2), reverb::ui::palette::bgRaised);
    EXPECT_EQ (image.getPixelAt (118, 20), reverb::ui::palette::bgRaised); // inside the edge
    const auto edge = image.getPixelAt (0, 20);
    EXPECT_GT (edge.getBlue(), edge.getRed());
    EXPECT_GT (edge.getBlue(), reverb::ui::palette::bgRaised.getBlue());
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0); // rounded corner

    bool ink = false; // the text, light on dark, from (9, 6)
    for (int y = 6; y < 30; ++y)
        for (int x = 9; x < 40; ++x)
            ink = ink || image.getPixelAt (x, y).getBrightness() > 0.6f;
    EXPECT_TRUE (ink);
}
