// The response graph as a user sees it: a real processor plays a test
// signal, the analysers follow it, and the graph is drawn at the widths the
// editor gives it (design widths 1280 and 1700). The pictures are written to
// the build folder and checked at positions computed from the geometry.

#include "GraphRig.h"
#include "appkit/Look.h"
#include "editor/graph/DecayGlass.h"
#include "editor/graph/GraphGeometry.h"
#include "editor/graph/SpectrumCurves.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace
{
using namespace reverb::ui;

void save (const juce::Image& image, const juce::String& name) { ASSERT_TRUE (gui::saveScreenshot (image, name)); }

int distance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) +
           std::abs (a.getBlue() - b.getBlue());
}

juce::Colour pixel (const juce::Image& image, juce::Point<float> p)
{
    return image.getPixelAt ((int)std::floor (p.x), (int)std::floor (p.y));
}

// The pixel nearest to the colour within a few pixels of the point.
int nearest (const juce::Image& image, juce::Point<float> p, juce::Colour colour, int reach)
{
    int best = 1 << 20;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            best = std::min (best, distance (pixel (image, p + juce::Point<float> ((float)dx, (float)dy)), colour));
    return best;
}

float brightest (const juce::Image& image, juce::Rectangle<float> area)
{
    float best = 0.0f;
    for (int y = (int)area.getY(); y < (int)area.getBottom(); ++y)
        for (int x = (int)area.getX(); x < (int)area.getRight(); ++x)
            best = std::max (best, image.getPixelAt (x, y).getBrightness());
    return best;
}

class GraphPicture : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        auto& p = graph.plugin;
        p.setReal ("mode", 1.0f); // Hall
        p.setReal ("lpfon", 1.0f);
        p.setReal ("lpf", 9000.0f);
        p.setReal ("monoon", 1.0f);
        p.setReal ("monobass", 140.0f);
        p.setReal ("deesson", 1.0f);
        p.setReal ("width", 60.0f);
        p.setReal ("mix", 50.0f);

        auto& probe = p.processor->decayProbe;
        probe.start();
        for (int i = 0; i < 600 && ! probe.isReady(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        ASSERT_TRUE (probe.isReady());
        glass.setCurve (probe.curveFor (reverb::params::snapshot (graph.pointers), rig::Graph::rate));
        graph.view->underlay = [this] (juce::Graphics& g, juce::Rectangle<float> r) { glass.paint (g, r, 0.65f); };
        graph.view->underlayRevision = [this] { return glass.revision(); };

        graph.play (2.0);
        graph.refresh (true, { -20.0f, -6.0f });

        window = std::make_unique<gui::TestWindow> (juce::Rectangle<int> (20, 20, GetParam(), 480));
        window->addAndMakeVisible (*graph.view);
        graph.view->setBounds (0, 0, GetParam(), 480);
    }

    rig::Graph graph;
    reverb::DecayGlass glass;
    std::unique_ptr<gui::TestWindow> window;
};
} // namespace

TEST_P (GraphPicture, ShowsTheCurvesWhereTheGeometryPutsThem)
{
    const auto image = window->snapshot();
    save (image, "graph-" + juce::String (GetParam()) + ".png");
    const auto& model = graph.view->placedModel();
    const auto& layout = model.layout;
    ASSERT_EQ (image.getWidth(), GetParam());

    // Handles: a dark centre inside a ring of the warning colour.
    for (auto handle : { model.lowCutPoint, model.lowPassPoint })
    {
        EXPECT_LT (distance (pixel (image, handle), palette::bgDeep), 12) << handle.toString();
        EXPECT_LT (nearest (image, handle + juce::Point<float> (5.0f, 0.0f), palette::warn, 1), 60);
    }

    // The mono corner's dot sits on its line at the plot's middle.
    const juce::Point<float> monoDot { model.monoX, layout.plot.getCentreY() };
    EXPECT_LT (distance (pixel (image, monoDot), palette::bgDeep), 12);
    EXPECT_LT (nearest (image, monoDot + juce::Point<float> (5.0f, 0.0f), palette::cyan, 1), 60);

    // Chips that are on carry a dot in their colour; all five are on here.
    const juce::Colour chipColours[] = { palette::warn, palette::warn, palette::cyan, palette::cyan, palette::pink };
    for (std::size_t i = 0; i < chipRow.size(); ++i)
    {
        const auto chip = layout.chips[i];
        EXPECT_LT (distance (pixel (image, { chip.getX() + 10.0f, chip.getCentreY() }), chipColours[i]), 40) << i;
    }

    // The reverb's spectrum: its average line where the analyser puts it, at
    // frequencies where no other curve passes close by.
    int checked = 0;
    for (double hz : { 300.0, 450.0, 600.0, 2000.0, 3000.0 })
    {
        const float x = layout.xOf (hz);
        const double power = graph.analysers[1]->bandPower (graph.analysers[1]->averagePrefix, hz, rig::Graph::rate);
        const float y = layout.spectrumY (SpectrumCurves::shownDb (power, SpectrumCurves::tilt (hz)));
        bool clear = y > layout.T + 8.0f && y < layout.B - 8.0f && std::abs (x - model.deessLoX) > 20.0f;
        for (const auto& contour : model.contours)
            for (const auto& p : contour.points)
                clear = clear && (std::abs (p.x - x) > 4.0f || std::abs (p.y - y) > 6.0f);
        for (const auto& p : model.response)
            clear = clear && (std::abs (p.x - x) > 4.0f || std::abs (p.y - y) > 6.0f);
        for (const auto& p : model.widthLine)
            clear = clear && (std::abs (p.x - x) > 4.0f || std::abs (p.y - y) > 6.0f);
        if (! clear)
            continue;
        ++checked;
        // The line is nearer the reverb's colour than the plot above and below it.
        const int onLine = nearest (image, { x, y }, palette::accent, 1);
        EXPECT_LT (onLine, 110) << hz;
        EXPECT_LT (onLine + 60, distance (pixel (image, { x, y - 12.0f }), palette::accent)) << hz;
        EXPECT_LT (onLine + 60, distance (pixel (image, { x, y + 12.0f }), palette::accent)) << hz;
    }
    EXPECT_GE (checked, 1);

    // Frequency labels under the graph: "1k" at 1 kHz.
    EXPECT_GT (brightest (image, { layout.xOf (1000.0) + 2.0f, layout.B + 3.0f, 12.0f, 12.0f }), 0.25f);
    // The dB labels at the right edge.
    EXPECT_GT (brightest (image, { layout.W - 46.0f, model.grid().dbLines[2].y - 14.0f, 42.0f, 13.0f }), 0.25f);

    // The de-esser's reduction reads at its dip.
    ASSERT_TRUE (model.dipShown);
}

TEST_P (GraphPicture, DecayDisplayLiesUnderTheCurves)
{
    auto underlay = graph.view->underlay;
    graph.view->underlay = nullptr;
    graph.view->repaint();
    const auto without = window->snapshot();
    graph.view->underlay = underlay;
    graph.view->repaint();
    const auto with = window->snapshot();

    const auto& trace = glass.trace();
    ASSERT_TRUE (trace.hasTrace);
    int changed = 0, points = 0;
    for (std::size_t i = 10; i < trace.points.size(); i += 25)
    {
        ++points;
        const auto p = trace.points[i];
        changed += nearest (with, p, pixel (without, p), 0) > 3 ? 1 : 0;
    }
    EXPECT_GT (changed, points / 2);
    // Far above the trace's top nothing changes.
    const auto above = juce::Point<float> (trace.points[30].x, trace.gradientTop - 30.0f);
    EXPECT_EQ (pixel (with, above), pixel (without, above));
    save (with, "graph-with-decay-" + juce::String (GetParam()) + ".png");
}

TEST_P (GraphPicture, HoveredHandleShowsItsReadoutAboveIt)
{
    gui::Pointer pointer (*graph.view);
    const auto handle = graph.view->placedModel().lowCutPoint;
    pointer.move (handle);
    ASSERT_EQ (graph.view->hoveredPart(), GraphPart::lowCutHandle);
    const auto image = window->snapshot();
    save (image, "graph-hover-" + juce::String (GetParam()) + ".png");

    const auto& model = graph.view->placedModel();
    const auto text = readoutText (GraphPart::lowCutHandle, model, {});
    EXPECT_EQ (text, "Low cut 150 Hz  12 dB/oct");
    const auto box = readoutBounds (GraphPart::lowCutHandle, model, textWidth (textFont (13.0f), text));
    EXPECT_FLOAT_EQ (box.getCentreX(), handle.x);
    EXPECT_FLOAT_EQ (box.getY(), handle.y - 34.0f);
    // A dark box with an edge of the warning colour and light text.
    EXPECT_LT (pixel (image, { box.getX() + 4.0f, box.getY() + 3.0f }).getBrightness(), 0.15f);
    EXPECT_LT (nearest (image, { box.getCentreX(), box.getY() + 0.5f }, palette::warn, 1), 200);
    EXPECT_GT (brightest (image, box.reduced (8.0f, 5.0f)), 0.6f);
    // The hovered handle is larger: its ring reaches 6.5 pixels out.
    EXPECT_LT (nearest (image, handle + juce::Point<float> (6.5f, 0.0f), palette::warn, 1), 60);
}

INSTANTIATE_TEST_SUITE_P (DesignWidths, GraphPicture, ::testing::Values (1010, 1430));
