// The graph's regions, scales, grid and analytic curves at their defining
// points.

#include "editor/graph/GraphGeometry.h"
#include "analysis/DecayProbe.h"
#include "analysis/ResponseModels.h"
#include "editor/graph/GraphModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

using namespace reverb::ui;

namespace
{
constexpr double rate = 48000.0;

GraphInputs inputs (int w, int h, bool strip = false, double sampleRate = rate)
{
    GraphInputs in;
    in.width = w;
    in.height = h;
    in.balanceStrip = strip;
    in.sampleRate = sampleRate;
    return in;
}

GraphModel computed (const GraphInputs& in, float deessGainDb = 0.0f)
{
    GraphModel model;
    model.compute (in, {}, deessGainDb);
    return model;
}
} // namespace

TEST (GraphGeometry, AxisEndsAtHalfTheRateUpTo20k)
{
    EXPECT_DOUBLE_EQ (axisTop (48000.0), 20000.0);
    EXPECT_DOUBLE_EQ (axisTop (44100.0), 20000.0);
    EXPECT_DOUBLE_EQ (axisTop (32000.0), 16000.0);
    EXPECT_NEAR (GraphLayout (1280, 480, false, 32000.0).frequencyAt (1280.0f), 16000.0, 1e-9);
}

TEST (GraphGeometry, RatesWithoutASpanDrawAt48k)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : { 0.0, 40.0, -1.0, 20.0, nan, inf, -inf })
    {
        EXPECT_EQ (viewSampleRate (bad), 48000.0) << bad;
        const GraphLayout layout (1010, 480, true, bad);
        EXPECT_EQ (layout.axes.fMax, 20000.0) << bad;
        EXPECT_FLOAT_EQ (layout.xOf (1000.0), GraphLayout (1010, 480, true, rate).xOf (1000.0)) << bad;

        const auto model = computed (inputs (1010, 480, true, bad));
        EXPECT_TRUE (std::isfinite (model.lowCutPoint.y) && std::isfinite (model.monoX)) << bad;
        for (const auto& p : model.contours[0].points)
            ASSERT_TRUE (std::isfinite (p.y)) << bad;
        for (const auto& p : model.response)
            ASSERT_TRUE (std::isfinite (p.y)) << bad;
    }
    EXPECT_EQ (viewSampleRate (40.5), 40.5);
}

TEST (GraphGeometry, FrequencyScaleIsLogarithmicOverThePlot)
{
    const GraphLayout layout (1280, 480, false, rate);
    EXPECT_FLOAT_EQ (layout.xOf (20.0), 0.0f);
    EXPECT_FLOAT_EQ (layout.xOf (20000.0), 1280.0f);
    EXPECT_FLOAT_EQ (layout.xOf (632.45553), 640.0f); // the geometric middle
    EXPECT_FLOAT_EQ (layout.xOf (10.0), 0.0f);
    EXPECT_FLOAT_EQ (layout.xOf (30000.0), 1280.0f);
    EXPECT_NEAR (layout.frequencyAt (640.0f), 632.45553, 1e-3);
    EXPECT_DOUBLE_EQ (layout.frequencyAt (-5.0f), 20.0);
    EXPECT_NEAR (layout.frequencyAt (2000.0f), 20000.0, 1e-9);
    for (double f : { 25.0, 150.0, 1000.0, 8000.0 })
        EXPECT_NEAR (layout.frequencyAt (layout.xOf (f)), f, f * 1e-5);
}

TEST (GraphGeometry, LevelScalesOverThePlot)
{
    const GraphLayout layout (1280, 480, false, rate);
    ASSERT_FLOAT_EQ (layout.T, 38.0f);
    ASSERT_FLOAT_EQ (layout.B, 462.0f);
    ASSERT_FLOAT_EQ (layout.h, 424.0f);

    struct Case
    {
        double db;
        float response, threshold, spectrum;
    };
    const Case cases[] = {
        { 3.0, 38.0f, 38.0f, 38.0f },
        { 0.0, 38.0f, 38.0f, 38.0f },
        { -6.0, 38.0f + 424.0f / 9.0f, 38.0f + 42.4f, 38.0f },
        { -27.0, 250.0f, 38.0f + 424.0f * 0.45f, 38.0f + 424.0f * 21.0f / 96.0f },
        { -54.0, 462.0f, 38.0f + 424.0f * 0.9f, 250.0f },
        { -60.0, 38.0f + 424.0f * 60.0f / 54.0f, 462.0f, 38.0f + 424.0f * 54.0f / 96.0f },
        { -102.0, 38.0f + 424.0f * 60.0f / 54.0f, 462.0f, 462.0f },
        { -200.0, 38.0f + 424.0f * 60.0f / 54.0f, 462.0f, 462.0f },
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (layout.responseY (c.db), c.response, 1e-3) << c.db;
        EXPECT_NEAR (layout.thresholdY (c.db), c.threshold, 1e-3) << c.db;
        EXPECT_NEAR (layout.spectrumY (c.db), c.spectrum, 1e-3) << c.db;
    }
}

TEST (GraphGeometry, ChipsAndPlotMoveDownWithTheBalanceStrip)
{
    const float xs[] = { 10.0f, 82.0f, 154.0f, 274.0f, 366.0f };
    const float widths[] = { 64.0f, 64.0f, 112.0f, 84.0f, 92.0f };
    for (bool strip : { false, true })
    {
        const GraphLayout layout (1010, 480, strip, rate);
        const float top = strip ? 34.0f : 10.0f;
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ (layout.chips[i], juce::Rectangle<float> (xs[i], top, widths[i], 22.0f)) << i;
        EXPECT_FLOAT_EQ (layout.T, top + 28.0f);
        EXPECT_FLOAT_EQ (layout.B, 462.0f);
        EXPECT_EQ (layout.graphArea, juce::Rectangle<float> (0.0f, 0.0f, 1010.0f, 462.0f));
    }
    EXPECT_EQ (GraphLayout (1010, 480, false, rate).chipRect (GraphPart::widthChip),
               juce::Rectangle<float> (274.0f, 10.0f, 84.0f, 22.0f));

    // A view lower than the label row has neither graph area nor plot.
    const GraphLayout tiny (300, 12, true, rate);
    EXPECT_FLOAT_EQ (tiny.B, 0.0f);
    EXPECT_FLOAT_EQ (tiny.T, 0.0f);
    EXPECT_FLOAT_EQ (tiny.h, 0.0f);
}

TEST (GraphGeometry, ThreeDecadesOver1280PixelsLabelEveryUsualTick)
{
    const GraphLayout layout (1280, 480, false, rate);
    const auto grid = frequencyGrid (layout);
    EXPECT_TRUE (grid.allMajor);
    EXPECT_EQ (grid.labelDensity, 3);
    ASSERT_EQ (grid.ticks.size(), 28u); // 20..90, 100..900, 1k..9k, 10k, 20k

    juce::StringArray labels;
    for (const auto& tick : grid.ticks)
    {
        EXPECT_TRUE (tick.major);
        if (tick.labelled)
            labels.add (tick.label);
    }
    EXPECT_EQ (labels.joinIntoString (" "), "20 30 50 70 100 200 300 500 700 1k 2k 3k 5k 7k 10k 20k");
    EXPECT_FLOAT_EQ (grid.ticks.front().x, 0.0f);
    EXPECT_TRUE (grid.ticks[2].decade == false && grid.ticks[8].decade);

    EXPECT_EQ (grid.dbLines[0].label, "0 dB");
    EXPECT_EQ (grid.dbLines[4].label, "-48 dB");
    EXPECT_FLOAT_EQ (grid.dbLines[2].y, layout.responseY (-24.0));
}

TEST (GraphGeometry, NarrowPlotsThinOutTicksAndLabels)
{
    struct Case
    {
        int width;
        bool allMajor;
        int density;
        const char* labels;
    };
    const Case cases[] = {
        { 900, true, 2, "20 50 100 200 500 1k 2k 5k 10k 20k" }, // 300 px per decade
        { 480, true, 1, "30 100 300 1k 3k 10k" },               // 160
        { 300, true, 0, "100 1k 10k" },                         // 100
        { 150, false, 0, "100 1k 10k" },                        // 50
    };
    for (const auto& c : cases)
    {
        const auto grid = frequencyGrid (GraphLayout (c.width, 300, false, rate));
        EXPECT_EQ (grid.allMajor, c.allMajor) << c.width;
        EXPECT_EQ (grid.labelDensity, c.density) << c.width;
        juce::StringArray labels;
        int majors = 0;
        for (const auto& tick : grid.ticks)
        {
            majors += tick.major ? 1 : 0;
            if (tick.labelled)
                labels.add (tick.label);
        }
        EXPECT_EQ (labels.joinIntoString (" "), c.labels) << c.width;
        EXPECT_EQ (majors, c.allMajor ? 28 : 10) << c.width;
    }
    // At 32 kHz the last tick is 10 kHz.
    EXPECT_EQ (frequencyGrid (GraphLayout (1280, 300, false, 32000.0)).ticks.back().hz, 10000.0);
}

TEST (GraphGeometry, FrequencyTexts)
{
    const std::pair<double, const char*> cases[] = {
        { 20.0, "20 Hz" },       { 149.6, "150 Hz" },     { 999.4, "999 Hz" },
        { 1000.0, "1.00 kHz" },  { 1234.0, "1.23 kHz" },  { 9990.0, "9.99 kHz" },
        { 10000.0, "10.0 kHz" }, { 12345.0, "12.3 kHz" }, { 20000.0, "20.0 kHz" },
    };
    for (const auto& [hz, text] : cases)
        EXPECT_EQ (formatFrequency (hz), text) << hz;
}

TEST (GraphGeometry, WidthLevelFollowsTheWidthStage)
{
    EngineParams p;
    p.width = 50.0f;
    EXPECT_NEAR (widthDb (p, rate, 1000.0), -6.0206, 1e-4);
    p.width = 100.0f;
    EXPECT_DOUBLE_EQ (widthDb (p, rate, 1000.0), 0.0);
    p.width = 0.0f;
    EXPECT_EQ (widthDb (p, rate, 1000.0), -std::numeric_limits<double>::infinity());

    // Bass mono removes the side below its corner and leaves it above.
    p.width = 50.0f;
    p.monoon = 1.0f;
    p.monobass = 120.0f;
    EXPECT_NEAR (widthDb (p, rate, 12000.0), -6.0206, 0.01);
    EXPECT_LT (widthDb (p, rate, 30.0), -40.0);
    EXPECT_LT (widthDb (p, rate, 120.0), -6.0206 - 3.0);
    EXPECT_GT (widthDb (p, rate, 120.0), -6.0206 - 20.0);
}

TEST (GraphGeometry, PeakingSectionReachesItsGainAtTheCentre)
{
    EXPECT_NEAR (peakingDb (7000.0, 7000.0, 2.0, -6.0, rate), -6.0, 1e-9);
    EXPECT_NEAR (peakingDb (7000.0, 7000.0, 2.0, 4.5, rate), 4.5, 1e-9);
    EXPECT_NEAR (peakingDb (100.0, 7000.0, 2.0, -6.0, rate), 0.0, 0.01);
    EXPECT_EQ (peakingDb (7000.0, 7000.0, 2.0, 0.0, rate), 0.0);
    EXPECT_GT (peakingDb (6000.0, 7000.0, 2.0, -6.0, rate), -6.0);
}

TEST (GraphModel, WidthLineAtZeroLiesAlongThePlotBottom)
{
    auto in = inputs (1010, 480);
    in.params.width = 0.0f;
    const auto model = computed (in);
    ASSERT_EQ (model.widthMode, 2);
    ASSERT_EQ (model.widthLine.size(), 506u); // x = 0, 2, ... 1010
    for (const auto& p : model.widthLine)
        ASSERT_FLOAT_EQ (p.y, model.layout.B - 1.0f);
    EXPECT_FLOAT_EQ (model.widthDot.y, model.layout.B - 6.0f);
    EXPECT_FLOAT_EQ (model.widthDot.x, 505.0f);

    in.params.width = 50.0f;
    in.params.monoon = 1.0f;
    const auto mono = computed (in);
    EXPECT_GT (mono.widthLineY (40.0), mono.widthLineY (2000.0) + 50.0f);
    EXPECT_FLOAT_EQ (mono.widthDot.x, (mono.monoX + 1010.0f) / 2.0f);
}

TEST (GraphModel, WidthModes)
{
    EngineParams p;
    EXPECT_EQ (GraphModel::widthModeFor (p, {}), 0);
    EXPECT_EQ (GraphModel::widthModeFor (p, { false, true }), 1);
    EXPECT_EQ (GraphModel::widthModeFor (p, { true, false }), 2);
    p.width = 99.9f;
    EXPECT_EQ (GraphModel::widthModeFor (p, {}), 2);
    p.width = 100.0f;
    p.monoon = 1.0f;
    EXPECT_EQ (GraphModel::widthModeFor (p, {}), 2);
    EXPECT_TRUE (computed (inputs (600, 300)).widthLine.empty());
}

TEST (GraphModel, ResponseIsFilledOnlyWithAFilterOrTheDeesser)
{
    auto in = inputs (1010, 480);
    in.params.cuton = 0.0f;
    EXPECT_FALSE (computed (in).responseFilled);
    in.params.cuton = 1.0f;
    EXPECT_TRUE (computed (in).responseFilled);
    in.params.cuton = 0.0f;
    in.params.deesson = 1.0f;
    EXPECT_TRUE (computed (in).responseFilled);

    const auto model = computed (in);
    EXPECT_EQ (model.response.size(), 506u);
    const auto& layout = model.layout;
    EXPECT_NEAR (model.response[100].y,
                 layout.responseY (filterResponseDb (in.params, rate, layout.frequencyAt (200.0f))), 1e-3);
}

TEST (GraphModel, DeesserReductionDipsTheResponseAtItsCentre)
{
    auto in = inputs (1010, 480);
    in.params.deesson = 1.0f;
    const auto model = computed (in, -6.0f);
    double centre = 0.0, q = 0.0;
    in.params.deessBand (centre, q);
    ASSERT_TRUE (model.dipShown);
    EXPECT_FLOAT_EQ (model.dip.x, model.layout.xOf (centre));
    EXPECT_NEAR (model.dip.y, model.layout.responseY (filterResponseDb (in.params, rate, centre) - 6.0), 1e-3);

    // The curve passes through the dip.
    const auto& near = model.response[(std::size_t)std::lround (model.dip.x / 2.0f)];
    EXPECT_NEAR (near.y, model.dip.y, 2.0f);

    EXPECT_FALSE (computed (in, -0.04f).dipShown);
    in.params.deesson = 0.0f;
    EXPECT_FALSE (computed (in, -6.0f).dipShown);
}

TEST (GraphModel, DeesserBandAndItsScale)
{
    auto in = inputs (1010, 480, true);
    in.params.deesslo = 500.0f;  // drawn from 1 kHz
    in.params.deesshi = 1050.0f; // drawn at least 15 % above the low edge
    in.params.deessthr = -30.0f;
    const auto model = computed (in);
    const auto& layout = model.layout;
    EXPECT_FLOAT_EQ (model.deessLoX, layout.xOf (1000.0));
    EXPECT_FLOAT_EQ (model.deessHiX, layout.xOf (1150.0));
    EXPECT_FLOAT_EQ (model.thresholdY, layout.T + layout.h / 2.0f);
    EXPECT_EQ (model.thresholdBar,
               juce::Rectangle<float> (model.deessLoX, model.thresholdY - 1.0f, model.deessHiX - model.deessLoX, 2.0f));
    EXPECT_FLOAT_EQ (model.thresholdLabels[0].getY(), layout.T);
    EXPECT_FLOAT_EQ (model.thresholdLabels[2].getY(), layout.thresholdY (-24.0) - 6.0f);
    EXPECT_FLOAT_EQ (model.thresholdLabels[1].getX(), model.deessLoX + 5.0f);
    EXPECT_EQ (model.deessCaption, juce::Rectangle<float> (model.deessLoX + 4.0f, layout.B - 16.0f,
                                                           model.deessHiX - model.deessLoX - 8.0f, 12.0f));
}

TEST (GraphModel, DecayContoursAndTheirTimes)
{
    auto in = inputs (1010, 480);
    in.params.mode = 1.0f;
    in.params.decay = 3.0f;
    const auto model = computed (in);
    const double rt = reverb::DecayProbe::modelDecaySeconds (in.params, rate);
    const auto& layout = model.layout;
    const float x1k = layout.xOf (1000.0);
    for (int j = 0; j < 3; ++j)
    {
        const auto& contour = model.contours[(std::size_t)j];
        const double drop = 10.0 * (j + 1);
        char expected[32];
        std::snprintf (expected, sizeof (expected), "%.2f s", drop / 60.0 * rt);
        EXPECT_EQ (contour.label, expected) << j;
        EXPECT_EQ (contour.labelArea,
                   juce::Rectangle<float> (x1k + 6.0f,
                                           layout.responseY (filterResponseDb (in.params, rate, 1000.0) - drop) - 7.0f,
                                           44.0f, 14.0f));
        ASSERT_EQ (contour.points.size(), 337u); // x = 0, 3, ... 1008
        // At 1 kHz the contour lies exactly its drop below the response.
        const auto& at = contour.points[(std::size_t)std::lround (x1k / 3.0f)];
        const double f = layout.frequencyAt (at.x);
        const auto loop = quorvane::space::engines::loopModel (in.params, rate);
        EXPECT_NEAR (
            at.y,
            layout.responseY (filterResponseDb (in.params, rate, f) - drop * loop.loopDb (f) / loop.loopDb (1000.0)),
            1e-3);
        EXPECT_NEAR (at.y, layout.responseY (filterResponseDb (in.params, rate, 1000.0) - drop), 1.5) << j;
    }

    in.params.decay = 10.0f;
    EXPECT_TRUE (computed (in).contours[2].label.endsWith (" s"));
}

TEST (GraphModel, HandlesSitOnTheResponse)
{
    auto in = inputs (1010, 480);
    in.params.lowcut = 300.0f;
    in.params.lpfon = 1.0f;
    in.params.lpf = 25000.0f; // the engine stops below 20 kHz
    const auto model = computed (in);
    const auto& layout = model.layout;
    EXPECT_EQ (model.lowCutPoint,
               juce::Point<float> (layout.xOf (300.0), layout.responseY (filterResponseDb (in.params, rate, 300.0))));
    EXPECT_EQ (model.lowPassPoint, juce::Point<float> (layout.xOf (19999.0),
                                                       layout.responseY (filterResponseDb (in.params, rate, 19999.0))));
}
