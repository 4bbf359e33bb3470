/*
 * Pins the layout, mouse handling and drawing of the input list and the icon button, without a
 * window on screen. Components are built directly, painted into a software image by paintOf() and
 * judged by single pixels or by runs of one colour, while clicks are handed over by pressOn(). The
 * expected pixel figures are tied to the cell size, margins and default style, so a change to the
 * layout means working them out again.
 */
#include "MousePress.h"

#include "appkit/IconButton.h"
#include "appkit/InputList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using quorvane::appkit::IconButton;
using quorvane::appkit::InputList;
using quorvane::appkit::InputListStyle;

namespace
{
// The framework has to be running before a component is made, so it is a fixture member and lives
// for the length of each test.
class Widgets : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI framework;
};

juce::Image paintOf (juce::Component& component)
{
    // The image starts out transparent, so whatever the component leaves unpainted keeps alpha 0;
    // the icon tests measure by that.
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

// How many pixels of a row, from x0 on, have the colour (give or take the
// edges' blending).
int runOf (const juce::Image& image, int x0, int y, juce::Colour colour)
{
    int n = 0;
    for (int x = x0; x < image.getWidth(); ++x)
    {
        const auto p = image.getPixelAt (x, y);
        // The run ends at the first pixel where a channel is more than 8 off, so the result is the
        // length of one unbroken stretch and not a count over the row.
        if (std::abs (p.getRed() - colour.getRed()) > 8 || std::abs (p.getGreen() - colour.getGreen()) > 8 ||
            std::abs (p.getBlue() - colour.getBlue()) > 8)
            break;
        ++n;
    }
    return n;
}

TEST_F (Widgets, InputListSizesItsGrid)
{
    struct Case
    {
        int count, columns, rows, width, height;
    };
    // A cell is 156 x 28, with 20 pixels added to the width and 48 to the height: 10 inputs make 2
    // columns of 5, so 2 * 156 + 20 = 332 by 5 * 28 + 48 = 188. No inputs still leave room for one
    // cell, and 100 inputs get the same 8 x 8 grid as 64.
    const Case cases[] = {
        { 2, 1, 2, 176, 104 },   { 8, 1, 8, 176, 272 }, { 10, 2, 5, 332, 188 },   { 17, 3, 6, 488, 216 },
        { 64, 8, 8, 1268, 272 }, { 0, 1, 1, 176, 76 },  { 100, 8, 8, 1268, 272 },
    };
    for (const auto& c : cases)
    {
        InputList list ("", c.count, {}, {});
        EXPECT_EQ (list.columnCount(), c.columns) << c.count;
        EXPECT_EQ (list.rowCount(), c.rows) << c.count;
        EXPECT_EQ (list.getWidth(), c.width) << c.count;
        EXPECT_EQ (list.getHeight(), c.height) << c.count;
    }

    // The inputs run down a column, then the next; the grid is centred.
    InputList list ("", 17, {}, {});
    // With 6 rows, input 5 ends the first column at y = 38 + 5 * 28 = 178, and input 6 starts the
    // next at x = 10 + 156 = 166.
    EXPECT_EQ (list.cellBounds (0), juce::Rectangle<int> (10, 38, 156, 28));
    EXPECT_EQ (list.cellBounds (5), juce::Rectangle<int> (10, 178, 156, 28));
    EXPECT_EQ (list.cellBounds (6), juce::Rectangle<int> (166, 38, 156, 28));
}

TEST_F (Widgets, AWideTitleWidensTheList)
{
    InputListStyle style;
    style.textWidth = [] (const juce::String& text, const juce::Font&) {
        // Answers only to the upper-case text, so the list widens only if it measures the title in
        // capitals. A fixed width also keeps the result independent of the installed fonts.
        return text == "MY INTERFACE" ? 300.4f : 0.f;
    };
    InputList list ("My Interface", 2, style, {});
    EXPECT_EQ (list.getWidth(), 336);
    // One column stays 156 wide and is centred in the wider list: (336 - 156) / 2 = 90.
    EXPECT_EQ (list.cellBounds (0).getX(), 90);
}

TEST_F (Widgets, ClicksLandOnTheCellUnderThePointer)
{
    std::vector<int> clicked;
    InputList::Callbacks callbacks;
    callbacks.click = [&] (int i, juce::ModifierKeys) { clicked.push_back (i); };
    InputList list ("", 10, {}, callbacks);

    // Ten inputs make 5 rows, so input 6 is at x = 166, y = 38 + 28 = 66 and reaches down to y =
    // 94.
    const auto second = list.cellBounds (6); // column 1, row 1
    struct Case
    {
        juce::Point<float> at;
        int expected;
    };
    // The grid covers y = 38 to 178 and starts at x = 10, which puts the last three points outside
    // it. The point at y = 93.6 rounds to 94, the first line of input 7.
    const Case cases[] = {
        { second.getCentre().toFloat(), 6 },
        // The two pixels around a cell's highlight belong to the cell.
        { second.getTopLeft().toFloat(), 6 },
        { second.getTopLeft().toFloat() + juce::Point<float> (1.0f, 1.0f), 6 },
        { second.getBottomRight().toFloat() - juce::Point<float> (1.0f, 1.0f), 6 },
        { { 200.0f, (float)second.getBottom() - 0.4f }, 7 }, // rounds into the next cell
        { { 20.0f, 10.0f }, -1 },                            // the title strip
        { { 5.0f, 60.0f }, -1 },                             // the side margin
        { { 100.0f, 180.0f }, -1 },                          // below the last row
    };
    for (const auto& c : cases)
    {
        clicked.clear();
        test_support::pressOn (list, c.at);
        if (c.expected < 0)
            EXPECT_TRUE (clicked.empty()) << c.at.toString();
        else
            EXPECT_EQ (clicked, std::vector<int> { c.expected }) << c.at.toString();
    }

    InputList silent ("", 4, {}, {});
    test_support::pressOn (silent, silent.cellBounds (1).getCentre().toFloat()); // no callback: nothing happens
}

TEST_F (Widgets, AClickMayDeleteTheList)
{
    auto list = std::make_unique<InputList> ("", 2, InputListStyle {}, InputList::Callbacks {});
    InputList::Callbacks callbacks;
    // The handler destroys the list while that list's own click is still being handled, as a
    // choice that closes a menu might. Code that runs after the callback must therefore not touch
    // the list's members.
    callbacks.click = [&] (int, juce::ModifierKeys) { list = nullptr; };
    list = std::make_unique<InputList> ("", 2, InputListStyle {}, callbacks);
    auto* raw = list.get();
    test_support::pressOn (*raw, raw->cellBounds (0).getCentre().toFloat());
    EXPECT_EQ (list, nullptr);
}

TEST_F (Widgets, LevelBarsShowTheLevelAgainstTheFloor)
{
    const InputListStyle style;
    const juce::Colour hot (style.meterHotColour), cold (style.meterColour), track (style.meterTrackColour);
    struct Case
    {
        float db;
        bool tagged;
        juce::Colour colour;
        int width;
    };
    // The widths fit a bar of 86 pixels with its floor at -60 dB: -10 dB gives 86 * 50 / 60, about
    // 72. A tag takes 24 pixels, leaving 62, so the same level gives about 52. The whole bar
    // changes colour with the level, somewhere between -4 and -2 dB.
    const Case cases[] = {
        { 0.0f, false, hot, 86 },    { -2.0f, false, hot, 83 },  { -4.0f, false, cold, 80 },
        { -10.0f, false, cold, 72 }, { -10.0f, true, cold, 52 }, { 0.0f, true, hot, 62 },
    };
    for (const auto& c : cases)
    {
        InputList::Callbacks callbacks;
        // The callback reports linear gain, so the decibels are converted: -10 dB is about 0.316.
        callbacks.level = [&] (int) { return std::pow (10.0f, c.db / 20.0f); };
        callbacks.tag = [&] (int) { return c.tagged ? juce::String ("L") : juce::String(); };
        InputList list ("", 1, style, callbacks);
        const auto image = paintOf (list);
        const auto cell = list.cellBounds (0);
        // The middle line of the 28-pixel cell, and the bar's left end 58 pixels into it.
        const int y = cell.getY() + 14, x = cell.getX() + 58;
        // The bar's rounded ends blend: compare the run from its third pixel.
        EXPECT_NEAR (runOf (image, x + 3, y, c.colour) + 3, c.width, 2) << c.db;
    }

    InputList::Callbacks quiet;
    // -70 dB lies below the floor, so no bar covers the track and its colour runs the full 86
    // pixels.
    quiet.level = [] (int) { return std::pow (10.0f, -70.0f / 20.0f); };
    InputList list ("", 1, style, quiet);
    const auto image = paintOf (list);
    const auto cell = list.cellBounds (0);
    EXPECT_NEAR (runOf (image, cell.getX() + 61, cell.getY() + 14, track) + 3, 86, 2) << "only the track";
}

TEST_F (Widgets, ChosenInputsAreHighlighted)
{
    const InputListStyle style;
    InputList::Callbacks callbacks;
    callbacks.ticked = [] (int i) { return i == 1; };
    InputList list ("", 2, style, callbacks);
    const auto image = paintOf (list);

    const auto chosen = list.cellBounds (1), other = list.cellBounds (0);
    // Four pixels down is inside the highlight, clear of its outline, so the fill can be compared
    // exactly. The other cell must show the plain background at the same spot.
    EXPECT_EQ (image.getPixelAt (chosen.getX() + 100, chosen.getY() + 4), juce::Colour (style.selectedFillColour));
    EXPECT_EQ (image.getPixelAt (other.getX() + 100, other.getY() + 4), juce::Colour (style.backgroundColour));
    // The outline runs along the highlight's edge, two pixels inside the cell.
    const auto edge = image.getPixelAt (chosen.getX() + 100, chosen.getY() + 2);
    EXPECT_GT (edge.getRed(), 0x60);
}

TEST_F (Widgets, IconButtonDrawsItsIconInTheCentredArea)
{
    for (int kind : { IconButton::enterFullScreen, IconButton::leaveFullScreen })
    {
        IconButton button (kind);
        button.iconColour = 0xFFFFFFFF;
        button.setSize (30, 30);
        const auto image = paintOf (button);

        // The design square maps to (6, 6, 18, 18) at scale 0.75; the strokes
        // of width 2 reach one pixel past the icon's outline.
        int left = 30, right = -1, top = 30, bottom = -1;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 60)
                {
                    left = std::min (left, x);
                    right = std::max (right, x);
                    top = std::min (top, y);
                    bottom = std::max (bottom, y);
                }
        // The icon spans 4 to 20 in the design square, so 6 + 4 * 0.75 = 9 to 6 + 20 * 0.75 = 21.
        // One pixel of stroke on either side makes 8 to 22, whose last pixel is 21.
        EXPECT_EQ (left, 8) << kind;
        EXPECT_EQ (top, 8) << kind;
        EXPECT_EQ (right, 21) << kind;
        EXPECT_EQ (bottom, 21) << kind;
        EXPECT_EQ (button.getName(), "icon");
    }

    // Both icons fill the design square's inner 16 x 16.
    const auto enter = IconButton::iconPath (IconButton::enterFullScreen).getBounds();
    const auto leave = IconButton::iconPath (IconButton::leaveFullScreen).getBounds();
    EXPECT_EQ (enter, juce::Rectangle<float> (4.0f, 4.0f, 16.0f, 16.0f));
    EXPECT_EQ (leave, juce::Rectangle<float> (4.0f, 4.0f, 16.0f, 16.0f));
}

TEST_F (Widgets, IconButtonFadesWhenDisabled)
{
    IconButton button (IconButton::enterFullScreen);
    button.iconColour = 0xFFFFFFFF;
    button.setSize (30, 30);

    // A white icon on a transparent image has its opacity as its alpha. The strongest pixel is
    // taken because edge pixels are weaker from blending.
    const auto brightest = [&] {
        const auto image = paintOf (button);
        int best = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                best = std::max (best, (int)image.getPixelAt (x, y).getAlpha());
        return best;
    };
    // 0.82 * 255 is about 209 when enabled, and 0.35 * 255 about 89 when disabled.
    EXPECT_NEAR (brightest(), 0.82 * 255, 3);
    button.setEnabled (false);
    EXPECT_NEAR (brightest(), 0.35 * 255, 3);
}
} // namespace
