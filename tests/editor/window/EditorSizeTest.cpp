// The editor's size rules: the limits, a stored zoom as a size, fitting a
// size into a display, and the constrainer hosts and users resize through.

#include "editor/window/EditorSize.h"

#include <gtest/gtest.h>

using reverb::EditorSize;

namespace
{
std::string text (EditorSize s) { return std::to_string (s.width) + " x " + std::to_string (s.height); }
} // namespace

TEST (EditorSize, ConstrainKeepsTheWidthPerHeightInItsRange)
{
    struct Case
    {
        EditorSize in, out;
    };
    const Case cases[] = {
        { { 1000, 400 }, { 1000, 450 } }, { { 3000, 600 }, { 1700, 600 } },   { { 100, 2000 }, { 2560, 1200 } },
        { { 1280, 600 }, { 1280, 600 } }, { { 1700, 600 }, { 1700, 600 } },   { { 900, 450 }, { 960, 450 } },
        { { 1279, 600 }, { 1280, 600 } }, { { 1701, 600 }, { 1700, 600 } },   { { 1282, 601 }, { 1283, 601 } },
        { { 0, 0 }, { 960, 450 } },       { { 5000, 5000 }, { 3400, 1200 } }, { { 1, 630 }, { 1344, 630 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (reverb::constrainSize (c.in), c.out)
            << text (c.in) << " gave " << text (reverb::constrainSize (c.in));
}

TEST (EditorSize, AStoredZoomAndDesignWidthGiveASize)
{
    struct Case
    {
        double scale;
        int designWidth;
        EditorSize out;
    };
    const Case cases[] = {
        { 1.0, 1280, { 1280, 600 } },  { 0.5, 1280, { 960, 450 } },   { 3.0, 2000, { 3400, 1200 } },
        { 1.25, 1500, { 1875, 750 } }, { 0.75, 1700, { 1275, 450 } }, { 2.0, 1280, { 2560, 1200 } },
        { 1.5, 0, { 1920, 900 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (reverb::sizeFor (c.scale, c.designWidth), c.out) << c.scale << " " << c.designWidth;
}

TEST (EditorSize, FittingShrinksIntoTheAreaKeepingTheDesignWidth)
{
    struct Case
    {
        EditorSize size, area, out;
    };
    const Case cases[] = {
        { { 2560, 1200 }, { 1920, 1040 }, { 1920, 900 } }, // the narrowest layout decides
        { { 1280, 600 }, { 1904, 1000 }, { 1280, 600 } },  // fits: unchanged
        { { 2560, 1200 }, { 0, 0 }, { 2560, 1200 } },      // no area: constrained only
        { { 3000, 600 }, { 0, 900 }, { 1700, 600 } },
        { { 2125, 750 }, { 3000, 600 }, { 1700, 600 } },  // a lower window keeps the wide layout
        { { 3400, 1200 }, { 2000, 900 }, { 2000, 900 } }, // a narrower one keeps the height it can
        { { 1280, 600 }, { 800, 400 }, { 960, 450 } },    // even 450 does not fit: the smallest size
    };
    for (const auto& c : cases)
    {
        const auto fitted = reverb::fitSize (c.size, c.area);
        EXPECT_EQ (fitted, c.out) << text (c.size) << " in " << text (c.area) << " gave " << text (fitted);
    }
}

TEST (EditorSize, TheCanvasWidthFollowsTheWindowsShape)
{
    EXPECT_EQ (reverb::designWidthFor ({ 1280, 600 }), 1280);
    EXPECT_EQ (reverb::designWidthFor ({ 960, 450 }), 1280);
    EXPECT_EQ (reverb::designWidthFor ({ 2125, 750 }), 1700);
    EXPECT_EQ (reverb::designWidthFor ({ 1875, 750 }), 1500);
    EXPECT_EQ (reverb::designWidthFor ({ 4000, 600 }), 1700);
    EXPECT_EQ (reverb::designWidthFor ({ 100, 0 }), 1280);
}

TEST (EditorSize, TheConstrainerKeepsThePositionAndFitsFullScreenSizes)
{
    reverb::Aspect aspect;
    juce::Rectangle<int> bounds (10, 20, 900, 450);
    aspect.checkBounds (bounds, {}, {}, false, false, false, false);
    EXPECT_EQ (bounds, juce::Rectangle<int> (10, 20, 960, 450));

    // Full screen: any screen whose width per height lies within the range is taken whole.
    aspect.fullScreen = [] { return true; };
    bounds = { 0, 0, 1920, 1080 };
    aspect.checkBounds (bounds, {}, {}, false, false, false, false);
    EXPECT_EQ (bounds, juce::Rectangle<int> (0, 0, 1920, 900)) << "1920 x 1080 is narrower than the range";
    bounds = { 0, 0, 2560, 1200 };
    aspect.checkBounds (bounds, {}, {}, false, false, false, false);
    EXPECT_EQ (bounds, juce::Rectangle<int> (0, 0, 2560, 1200));
}
