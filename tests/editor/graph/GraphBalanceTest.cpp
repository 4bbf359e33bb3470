// The balance strip's bands: the follower, the median balance, and the
// reading at the top of the band range that an odd view width reaches.

#include "editor/graph/BalanceStrip.h"
#include "editor/graph/GraphLayers.h"
#include "analysis/SpectrumAnalyser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>
#include <limits>

using namespace reverb::ui;

TEST (GraphBalance, BandsSpanThreeDecadesInTwentiethsOfADecade)
{
    EXPECT_DOUBLE_EQ (BalanceBands::bandFrequency (0), 20.0);
    EXPECT_NEAR (BalanceBands::bandFrequency (20), 200.0, 1e-9);
    EXPECT_NEAR (BalanceBands::bandFrequency (60), 20000.0, 1e-9);
}

TEST (GraphBalance, TheTopPositionReadsTheLastBand)
{
    // A value just past the bands that must never be read: NaN would spoil
    // the interpolation even with a weight of 0.
    struct Guarded
    {
        BandPowers bands {};
        double after = std::numeric_limits<double>::quiet_NaN();
    } g;
    for (int k = 0; k < balanceBandCount; ++k)
        g.bands[(std::size_t)k] = k + 1.0;

    EXPECT_EQ (BalanceSummary::interpolate (g.bands, 60.0), 61.0);
    EXPECT_EQ (BalanceSummary::interpolate (g.bands, 75.0), 61.0);
    EXPECT_EQ (BalanceSummary::interpolate (g.bands, 59.5), 60.5);
    EXPECT_EQ (BalanceSummary::interpolate (g.bands, 0.0), 1.0);
    EXPECT_EQ (BalanceSummary::interpolate (g.bands, -3.0), 1.0);
    EXPECT_TRUE (std::isnan (g.after));
}

TEST (GraphBalance, DeviationIsMeasuredFromTheMedianBalance)
{
    BalanceBands bands;
    for (int k = 0; k < balanceBandCount; ++k)
    {
        bands.input[(std::size_t)k] = 1e-3;
        bands.wet[(std::size_t)k] = 1e-4; // the reverb 10 dB below the input
    }
    for (int k = 50; k < balanceBandCount; ++k)
        bands.wet[(std::size_t)k] = 1e-3; // and level with it at the top

    const BalanceSummary summary (bands);
    ASSERT_TRUE (summary.hasContent());
    EXPECT_NEAR (summary.medianDb(), -10.0, 1e-9);
    double d = 0.0;
    ASSERT_TRUE (summary.deviationAt (20.0, d));
    EXPECT_NEAR (d, 0.0, 1e-9);
    ASSERT_TRUE (summary.deviationAt (60.0, d)); // the last bar of an odd width
    EXPECT_NEAR (d, 10.0, 1e-9);
    ASSERT_TRUE (summary.deviationAt (55.0, d));
    EXPECT_NEAR (d, 10.0, 1e-9);
}

TEST (GraphBalance, QuietBandsDoNotCount)
{
    BalanceBands bands;
    bands.input[10] = 1.0;
    bands.wet[10] = 1.0;
    bands.wet[40] = 1e-12; // far below 1e-5 of the loudest
    bands.input[40] = 1e-13;
    const BalanceSummary summary (bands);
    ASSERT_TRUE (summary.hasContent());
    double d = 0.0;
    EXPECT_FALSE (summary.deviationAt (40.0, d));
    EXPECT_TRUE (summary.deviationAt (10.0, d));
    EXPECT_NEAR (d, 0.0, 1e-9);
}

// The strip repaints the runs of bars that changed; runs close together are
// one rectangle, since each rectangle costs about as much as `cost` pixels.
TEST (GraphBalance, ChangedBarsRepaintInRunsJoinedAcrossCheapGaps)
{
    const juce::Rectangle<int> strip (0, 10, 40, 20); // 20 bars of 2 pixels
    const int cost = 200;                             // a gap of up to 4 bars (8 x 20 < 200) is joined
    struct Case
    {
        const char* changed; // one letter per bar: x changed
        std::vector<juce::Rectangle<int>> runs;
    };
    const Case cases[] = {
        { "....................", {} },
        { "xx..................", { { 0, 10, 4, 20 } } },
        { "x.x.x.x.x.x.x.x.x.x.", { { 0, 10, 38, 20 } } },
        { "x....x..............", { { 0, 10, 12, 20 } } },
        { "x.....x.............", { { 0, 10, 2, 20 }, { 12, 10, 2, 20 } } },
        { "x...x...........xxxx", { { 0, 10, 10, 20 }, { 32, 10, 8, 20 } } },
        { "...................x", { { 38, 10, 2, 20 } } },
    };
    for (const auto& c : cases)
    {
        BalanceBars now, shown;
        now.content = shown.content = true;
        now.colours.assign (20, 0xFF000000);
        shown.colours = now.colours;
        for (std::size_t i = 0; i < 20; ++i)
            if (c.changed[i] == 'x')
                now.colours[i] = 0xFF102030;
        std::vector<juce::Rectangle<int>> runs { { 1, 2, 3, 4 } }; // what was there goes
        changedBarRuns (now, shown, strip, cost, runs);
        EXPECT_EQ (runs, c.runs) << c.changed;
    }
}

// Straight into the pixels at a whole scale, in any part of the strip, the
// bars are what the framework draws.
TEST (GraphBalance, BarsBlendedIntoPixelsAreTheBarsTheFrameworkDraws)
{
    const GraphLayout layout (400, 300, true, 48000.0);
    BalanceBars bars;
    bars.content = true;
    bars.colours.resize ((std::size_t)std::ceil (layout.balanceStrip.getWidth() / balanceBarWidth));
    for (std::size_t i = 0; i < bars.colours.size(); ++i)
        bars.colours[i] = i % 7 == 3 ? 0u : juce::Colour ((juce::uint8)(i * 37), (juce::uint8)(255 - i), 90,
                                                           (juce::uint8)(20 + (i * 13) % 230)).getARGB();
    for (const int scale : { 1, 2 })
    {
        const auto picture = juce::Rectangle<int> (400, 300) * scale;
        const auto ground = [&] {
            juce::Image image (juce::Image::RGB, picture.getWidth(), picture.getHeight(), false);
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    image.setPixelAt (x, y, juce::Colour ((juce::uint8)(x * 5), (juce::uint8)(y * 3), 140));
            return image;
        };
        auto drawn = ground(), blended = ground();
        {
            juce::Graphics g (drawn);
            g.addTransform (juce::AffineTransform::scale ((float)scale));
            paintBalanceBars (g, layout, bars);
        }
        {
            juce::Image::BitmapData pixels (blended, juce::Image::BitmapData::readWrite);
            // Parts that start and end inside bars, and the rest.
            const int cuts[] = { 0, 3, 41, 42, 250, picture.getWidth() };
            for (std::size_t k = 0; k + 1 < std::size (cuts); ++k)
                blendBalanceBars (pixels, { cuts[k], 0, cuts[k + 1] - cuts[k], picture.getHeight() }, layout, bars,
                                  scale);
        }
        int differing = 0;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                differing += drawn.getPixelAt (x, y) != blended.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << "scale " << scale;
    }
}

// Over silent spectra the bands reach the floor and hold still there, so
// that the strip does nothing at silence.
TEST (GraphBalance, BandsOverSilenceSettleAtOnce)
{
    auto wet = reverb::makeSpectrumAnalyser(), input = reverb::makeSpectrumAnalyser();
    const std::vector<float> quiet (reverb::SpectrumAnalyser::capacity, 0.0f);
    wet->pull (quiet.data(), (int)quiet.size(), 14, (int)quiet.size());
    input->pull (quiet.data(), (int)quiet.size(), 14, (int)quiet.size());
    BalanceBands bands;
    int moving = 0;
    for (int i = 0; i < 100; ++i)
        moving += bands.follow (*wet, *input, 48000.0) ? 1 : 0;
    EXPECT_LE (moving, 1);
    EXPECT_GT (bands.wet[20], 0.0);
}
