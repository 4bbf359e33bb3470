// The decay display: fitting its axes to a curve with hysteresis, easing
// them, and the trace it builds for a rectangle.

#include "editor/graph/DecayGlass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using reverb::DecayCurve;
using reverb::DecayGlass;

namespace
{
// A curve of silence before the onset, then a straight fall of slopeDb per
// frame from the peak level, ending after frames frames in all.
DecayCurve fallingCurve (float peakDb, int frames, int before = 4, float slopeDb = -0.1f)
{
    DecayCurve c;
    c.valid = true;
    c.levels.assign ((std::size_t)before, -200.0f);
    for (int i = 0; i < frames - before; ++i)
        c.levels.push_back (peakDb + slopeDb * (float)i);
    return c;
}

// A curve whose fit gives the span: its last frame within 66 dB of the peak.
DecayCurve curveOfSpan (double seconds)
{
    const int frames = (int)std::lround (seconds / 0.005);
    DecayCurve c;
    c.valid = true;
    c.levels.assign ((std::size_t)frames, -30.0f);
    c.levels[0] = 0.0f;
    c.levels.push_back (-70.0f); // past the end
    return c;
}

DecayGlass withMinimum (double seconds)
{
    DecayGlass glass;
    glass.setMinSeconds (seconds);
    return glass;
}
} // namespace

TEST (DecayGlass, InvalidOrEmptyCurvesChangeNothingAndDrawNothing)
{
    DecayGlass glass;
    DecayCurve invalid = fallingCurve (0.0f, 400);
    invalid.valid = false;
    glass.setCurve (invalid);
    glass.setCurve (DecayCurve {});
    DecayCurve empty;
    empty.valid = true;
    glass.setCurve (empty);
    EXPECT_TRUE (glass.axes().first);
    EXPECT_EQ (glass.axes().targetSpan, 1.0);
    EXPECT_EQ (glass.axes().shownSpan, 1.0);

    juce::Image image (juce::Image::ARGB, 200, 200, true);
    juce::Graphics g (image);
    glass.paint (g, { 0.0f, 0.0f, 200.0f, 200.0f }, 0.65f);
    EXPECT_FALSE (glass.trace().hasTrace);
    EXPECT_TRUE (glass.trace().points.empty());
    EXPECT_EQ (image.getPixelAt (100, 100).getAlpha(), 0);
}

TEST (DecayGlass, FirstCurvePlacesTheAxesThreeDecibelsOverItsFirstPeak)
{
    DecayGlass glass;
    DecayCurve c = fallingCurve (-4.0f, 200);
    c.levels[20] = -4.0f; // an equal maximum later on does not count
    glass.setCurve (c);
    const auto& a = glass.axes();
    EXPECT_FALSE (a.first);
    EXPECT_DOUBLE_EQ (a.shownTop, -1.0);
    EXPECT_DOUBLE_EQ (a.targetTop, -1.0);
    EXPECT_DOUBLE_EQ (a.shownSpan, 2.5); // the curve ends before the minimum span
    EXPECT_DOUBLE_EQ (a.targetSpan, 2.5);
}

TEST (DecayGlass, TopMovesUpAtOnceAndDownOnlyPastNineDecibels)
{
    struct Case
    {
        float peak;
        bool moves;
    };
    for (const auto& c : { Case { -5.0f, false }, Case { -8.9f, false }, Case { -10.0f, true }, Case { 0.5f, true } })
    {
        DecayGlass glass;
        glass.setCurve (fallingCurve (0.0f, 400));
        glass.setCurve (fallingCurve (c.peak, 400));
        EXPECT_DOUBLE_EQ (glass.axes().targetTop, c.moves ? c.peak + 3.0 : 3.0) << c.peak;
        EXPECT_DOUBLE_EQ (glass.axes().shownTop, 3.0) << c.peak; // tick eases it
    }
}

TEST (DecayGlass, SpanMovesOnlyOutsideItsBand)
{
    struct Case
    {
        double factor;
        bool moves;
    };
    for (const auto& c : { Case { 1.03, false }, Case { 1.05, true }, Case { 0.85, false }, Case { 0.75, true } })
    {
        auto glass = withMinimum (0.5);
        glass.setCurve (curveOfSpan (4.0));
        ASSERT_NEAR (glass.axes().targetSpan, 4.0, 1e-9);
        glass.setCurve (curveOfSpan (4.0 * c.factor));
        EXPECT_NEAR (glass.axes().targetSpan, c.moves ? 4.0 * c.factor : 4.0, 1e-9) << c.factor;
    }
}

TEST (DecayGlass, TickEasesAndSnaps)
{
    DecayGlass glass;
    glass.setCurve (fallingCurve (0.0f, 400));
    glass.setCurve (fallingCurve (-20.0f, 400)); // target top -17
    EXPECT_FALSE (glass.tick (0.0));
    EXPECT_TRUE (glass.tick (0.015)); // a tenth of the way
    EXPECT_NEAR (glass.axes().shownTop, 3.0 - 2.0, 1e-9);
    EXPECT_TRUE (glass.tick (0.2)); // 0.15 s or more lands on the target
    EXPECT_DOUBLE_EQ (glass.axes().shownTop, -17.0);
    EXPECT_FALSE (glass.tick (1.0 / 30.0));

    // Within 0.05 dB of the target it snaps.
    glass.setCurve (fallingCurve (0.0f, 400)); // target 3 dB
    glass.tick (0.1497);                       // 0.04 dB short
    EXPECT_DOUBLE_EQ (glass.axes().shownTop, 3.0);

    // The span eases geometrically and snaps within 0.2 %.
    auto wide = withMinimum (0.5);
    wide.setCurve (curveOfSpan (2.0));
    wide.setCurve (curveOfSpan (8.0));
    wide.tick (0.075);
    EXPECT_NEAR (wide.axes().shownSpan, 4.0, 1e-9);
    wide.tick (0.1497);
    EXPECT_DOUBLE_EQ (wide.axes().shownSpan, 8.0);
}

TEST (DecayGlass, RaisingTheMinimumRaisesTheTargetLoweringWaitsForACurve)
{
    DecayGlass glass;
    glass.setCurve (fallingCurve (0.0f, 200)); // span 2.5
    glass.setMinSeconds (6.0);
    EXPECT_DOUBLE_EQ (glass.axes().targetSpan, 6.0);
    EXPECT_DOUBLE_EQ (glass.axes().shownSpan, 2.5);
    glass.tick (1.0);
    EXPECT_DOUBLE_EQ (glass.axes().shownSpan, 6.0);

    glass.setMinSeconds (1.0);
    EXPECT_DOUBLE_EQ (glass.axes().targetSpan, 6.0);
    glass.setCurve (fallingCurve (0.0f, 200)); // 1 s: well below 80 % of 6 s
    EXPECT_DOUBLE_EQ (glass.axes().targetSpan, 1.0);

    glass.setMinSeconds (30.0);
    EXPECT_DOUBLE_EQ (glass.axes().minSeconds, 10.0);
    glass.setMinSeconds (0.1);
    EXPECT_DOUBLE_EQ (glass.axes().minSeconds, 0.5);
}

TEST (DecayGlass, TraceFillsTheRectangleInsideItsMargins)
{
    DecayGlass glass;
    glass.setCurve (fallingCurve (0.0f, 1000, 0, -0.1f)); // 5 s; it falls past -66 dB after 660 frames
    const double span = glass.axes().shownSpan;
    ASSERT_NEAR (span, 660 * 0.005, 1e-9);
    glass.buildTrace ({ 10.0f, 20.0f, 532.0f, 300.0f });
    const auto& t = glass.trace();
    ASSERT_TRUE (t.hasTrace);
    const auto n = (std::size_t)std::ceil (span / 0.005);
    ASSERT_EQ (t.points.size(), n); // cut at the span
    ASSERT_LT (n, 1000u);
    EXPECT_FLOAT_EQ (t.gradientTop, 20.0f + 52.0f);
    EXPECT_FLOAT_EQ (t.gradientBottom, 320.0f - 28.0f);
    EXPECT_EQ (t.fillStart, juce::Point<float> (26.0f, 292.0f));
    EXPECT_NEAR (t.fillEnd.x, 26.0f + (float)((double)n * 0.005 / span) * 500.0f, 1e-3);
    EXPECT_FLOAT_EQ (t.points[0].x, 26.0f);
    // 3 dB of headroom over a plot of 72 dB and 220 pixels; the first frame is
    // smoothed with itself and the one after it.
    EXPECT_NEAR (t.points[0].y, 72.0f + (3.0f + 0.1f / 3.0f) / 72.0f * 220.0f, 1e-3);
    EXPECT_NEAR (t.points[300].y, 72.0f + (3.0f + 30.0f) / 72.0f * 220.0f, 1e-3);
    EXPECT_NEAR (t.points[300].x, 26.0f + (float)(300 * 0.005 / span) * 500.0f, 1e-3);
}

TEST (DecayGlass, ShortCurveEndsWhereItsLevelsEnd)
{
    DecayGlass glass; // minimum 2.5 s
    glass.setCurve (fallingCurve (0.0f, 100));
    glass.buildTrace ({ 0.0f, 0.0f, 532.0f, 300.0f });
    ASSERT_EQ (glass.trace().points.size(), 100u);
    EXPECT_NEAR (glass.trace().fillEnd.x, 16.0f + 100.0f * 0.005f / 2.5f * 500.0f, 1e-3);
}

TEST (DecayGlass, SmoothingKeepsTheOnsetOffTheSilenceBeforeIt)
{
    DecayGlass glass;
    DecayCurve c = fallingCurve (0.0f, 400, 10, -1.0f); // onset at frame 10
    glass.setCurve (c);
    glass.buildTrace ({ 0.0f, 0.0f, 532.0f, 300.0f });
    const auto& t = glass.trace();
    const float plotTop = 52.0f, plotH = 220.0f;
    const auto yOf = [&] (float db) { return plotTop + (3.0f - db) / 72.0f * plotH; };
    // Silence is drawn as it is: at the bottom.
    EXPECT_FLOAT_EQ (t.points[9].y, yOf (-69.0f));
    // The onset averages only itself and the frame after it.
    EXPECT_NEAR (t.points[10].y, yOf ((0.0f + 0.0f - 1.0f) / 3.0f), 1e-3);
    EXPECT_NEAR (t.points[11].y, yOf (-1.0f), 1e-3);
}

TEST (DecayGlass, LowRectangleLeavesTheTraceOnOneLine)
{
    DecayGlass glass;
    glass.setCurve (fallingCurve (0.0f, 400));
    juce::Image image (juce::Image::ARGB, 300, 80, true);
    juce::Graphics g (image);
    glass.paint (g, { 0.0f, 0.0f, 300.0f, 80.0f }, 0.65f);
    const auto& t = glass.trace();
    ASSERT_TRUE (t.hasTrace);
    for (const auto& p : t.points)
        ASSERT_FLOAT_EQ (p.y, 52.0f);
    EXPECT_EQ (t.gradientTop, t.gradientBottom);
}

TEST (DecayGlass, PaintsItsLineInTheThirdColour)
{
    DecayGlass glass;
    glass.colours[2] = juce::Colour (0xFF00FF00);
    glass.setCurve (fallingCurve (0.0f, 400, 0, -0.05f));
    juce::Image image (juce::Image::ARGB, 532, 300, true);
    {
        juce::Graphics g (image);
        glass.paint (g, { 0.0f, 0.0f, 532.0f, 300.0f }, 1.0f);
    }
    const auto p = glass.trace().points[200];
    juce::Colour c;
    for (int dy = -1; dy <= 1; ++dy)
    {
        const auto here = image.getPixelAt ((int)p.x, (int)p.y + dy);
        if (here.getAlpha() > c.getAlpha())
            c = here;
    }
    EXPECT_GT (c.getGreen(), 3 * std::max (c.getRed(), c.getBlue()));
    EXPECT_GT (c.getAlpha(), 60);
    EXPECT_EQ (image.getPixelAt ((int)p.x, (int)p.y - 20).getAlpha(), 0);
}

TEST (DecayGlass, RevisionFollowsWhatPaintWouldDraw)
{
    DecayGlass glass;
    const auto start = glass.revision();
    glass.setCurve (fallingCurve (0.0f, 400));
    const auto curved = glass.revision();
    EXPECT_NE (curved, start);
    glass.setCurve (fallingCurve (0.0f, 400)); // the same again
    glass.tick (1.0 / 30.0);
    EXPECT_EQ (glass.revision(), curved);

    glass.setCurve (fallingCurve (-20.0f, 400)); // the axes start to move
    const auto moved = glass.revision();
    EXPECT_NE (moved, curved);
    glass.tick (1.0 / 30.0);
    EXPECT_NE (glass.revision(), moved);

    const auto before = glass.revision();
    glass.colours[2] = juce::Colour (0xFF00FF00);
    EXPECT_NE (glass.revision(), before);
}
