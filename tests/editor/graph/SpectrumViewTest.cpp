// The spectrum view on a real processor in a window: each drag writes its
// parameters in one gesture that reaches the host and the compare history
// once; chips, double-clicks, tooltips, the balance bands and what makes the
// view and its buffered ground paint again.

#include "GraphRig.h"
#include "appkit/Look.h"
#include "editor/graph/GraphGeometry.h"
#include "support/MessagePump.h"
#include "support/PixelCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using namespace reverb::ui;

class CountingView : public SpectrumView
{
public:
    using SpectrumView::SpectrumView;
    void paintOverChildren (juce::Graphics& g) override
    {
        ++paints;
        SpectrumView::paintOverChildren (g);
    }
    int paints = 0;
};

class ViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        graph.view.reset();
        auto& a = graph.analysers;
        counting = new CountingView (
            reverb::params::fillHandleTable ([this] (const juce::String& id) { return graph.plugin.handle (id); }),
            *a[0], *a[1], *a[2]);
        graph.view.reset (counting);
        window = std::make_unique<gui::TestWindow> (juce::Rectangle<int> (20, 20, 1010, 480));
        window->addAndMakeVisible (view());
        view().setBounds (0, 0, 1010, 480);
        pointer = std::make_unique<gui::Pointer> (view());
        settle();
    }

    void TearDown() override
    {
        pointer.reset();
        window.reset();
    }

    SpectrumView& view() { return *graph.view; }
    rig::Plugin& plugin() { return graph.plugin; }

    // Hands the view the settings, lets queued paints happen and the
    // history settle.
    void settle()
    {
        graph.refresh (false);
        testing_support::pumpMessages (40);
        plugin().settle();
        plugin().host.begins.clear();
        plugin().host.ends.clear();
    }

    void pump() { testing_support::pumpMessages (60); }

    int index (const char* id) { return plugin().parameter (id).getParameterIndex(); }

    std::vector<int> indexes (std::initializer_list<const char*> ids)
    {
        std::vector<int> out;
        for (auto* id : ids)
            out.push_back (index (id));
        return out;
    }

    std::size_t undoSteps() { return plugin().history().activeHistory().undo.size(); }

    // A drag as the user makes it: press, a few moves, release.
    void drag (juce::Point<float> from, juce::Point<float> to)
    {
        pointer->move (from);
        pointer->down (from);
        for (int i = 1; i <= 4; ++i)
            pointer->drag (from + (to - from) * ((float)i / 4.0f));
        pointer->up (to);
        pointer->pause();
        plugin().settle();
    }

    const GraphModel& model() { return view().placedModel(); }

    rig::Graph graph;
    CountingView* counting = nullptr;
    std::unique_ptr<gui::TestWindow> window;
    std::unique_ptr<gui::Pointer> pointer;
};
} // namespace

TEST_F (ViewTest, EachHandleDragIsOneGestureOfItsParameters)
{
    plugin().setReal ("lpfon", 1.0f);
    plugin().setReal ("monoon", 1.0f);
    plugin().setReal ("deesson", 1.0f);
    plugin().setReal ("width", 60.0f);
    settle();

    struct Case
    {
        const char* name;
        std::function<juce::Point<float>()> from;
        juce::Point<float> by;
        std::vector<const char*> gestured; // in the order the gestures open
        const char* changed;
        const char* label;
    };
    const auto& m = model();
    const float deessMid = (m.deessLoX + m.deessHiX) / 2.0f;
    const std::vector<Case> cases = {
        { "low cut",
          [&] { return model().lowCutPoint; },
          { 40.0f, 0.0f },
          { "lowcut", "cutslope" },
          "lowcut",
          "Low cut" },
        { "low-pass",
          [&] { return model().lowPassPoint; },
          { -60.0f, 0.0f },
          { "lpf", "lpfslope" },
          "lpf",
          "Low-pass" },
        { "mono corner",
          [&] { return juce::Point<float> (model().monoX, 300.0f); },
          { 30.0f, 0.0f },
          { "monobass" },
          "monobass",
          "Bass mono below" },
        { "de-ess low",
          [&] { return juce::Point<float> (model().deessLoX, 440.0f); },
          { -30.0f, 0.0f },
          { "deesslo" },
          "deesslo",
          "De-ess low" },
        { "de-ess high",
          [&] { return juce::Point<float> (model().deessHiX, 440.0f); },
          { 20.0f, 0.0f },
          { "deesshi" },
          "deesshi",
          "De-ess high" },
        { "threshold",
          [&, deessMid] { return juce::Point<float> (deessMid, model().thresholdY); },
          { 0.0f, -50.0f },
          { "deessthr" },
          "deessthr",
          "De-ess threshold" },
        { "width line",
          [&] { return model().widthDot + juce::Point<float> (40.0f, 0.0f); },
          { 0.0f, 40.0f },
          { "width" },
          "width",
          "Width" },
    };

    for (const auto& c : cases)
    {
        const float before = plugin().real (c.changed);
        const auto steps = undoSteps();
        const auto from = c.from();
        drag (from, from + c.by);

        std::vector<int> expected;
        for (auto* id : c.gestured)
            expected.push_back (index (id));
        EXPECT_EQ (plugin().host.begins, expected) << c.name;
        std::vector<int> ends = plugin().host.ends;
        std::sort (ends.begin(), ends.end());
        std::sort (expected.begin(), expected.end());
        EXPECT_EQ (ends, expected) << c.name;
        EXPECT_NE (plugin().real (c.changed), before) << c.name;
        EXPECT_EQ (undoSteps(), steps + 1) << c.name;
        EXPECT_EQ (plugin().history().undoLabel(), c.label) << c.name;
        EXPECT_EQ (plugin().workspace().activeGestures, 0) << c.name;
        EXPECT_EQ (view().activePart(), GraphPart::none) << c.name;
        settle();
    }
}

TEST_F (ViewTest, DraggingTheLowCutDownStepsItsSlopeInTheSameGesture)
{
    const auto from = model().lowCutPoint;
    drag (from, from + juce::Point<float> (0.0f, 26.0f));
    EXPECT_EQ (plugin().real ("cutslope"), 2.0f);
    EXPECT_EQ (plugin().host.begins, indexes ({ "lowcut", "cutslope" }));
    EXPECT_EQ (undoSteps(), 1u);
    ASSERT_TRUE (plugin().history().undo());
    EXPECT_EQ (plugin().real ("cutslope"), 1.0f);
}

TEST_F (ViewTest, WidthLineOpensItsGestureOnlyWhenItMoves)
{
    plugin().setReal ("width", 60.0f);
    settle();
    const auto at = model().widthDot + juce::Point<float> (40.0f, 0.0f);
    pointer->move (at);
    ASSERT_EQ (view().hoveredPart(), GraphPart::widthLine);
    pointer->down (at);
    pointer->drag (at + juce::Point<float> (3.0f, 0.0f)); // sideways: no change of width
    pointer->up (at);
    pointer->pause();
    EXPECT_TRUE (plugin().host.begins.empty());
    EXPECT_TRUE (plugin().host.ends.empty());
    EXPECT_EQ (plugin().workspace().activeGestures, 0);
    EXPECT_EQ (plugin().real ("width"), 60.0f);
}

TEST_F (ViewTest, ChipClicksToggleAsOneGesture)
{
    const auto chip = model().layout.chipRect (GraphPart::bassMonoChip).getCentre();
    pointer->click (chip);
    plugin().settle();
    EXPECT_EQ (plugin().real ("monoon"), 1.0f);
    EXPECT_EQ (plugin().host.begins, indexes ({ "monoon" }));
    EXPECT_EQ (plugin().host.ends, indexes ({ "monoon" }));
    EXPECT_EQ (undoSteps(), 1u);
    EXPECT_EQ (plugin().history().undoLabel(), "Bass mono");

    // Pressed on the chip, released outside: nothing.
    settle();
    pointer->down (chip);
    pointer->drag (chip + juce::Point<float> (0.0f, 60.0f));
    pointer->up (chip + juce::Point<float> (0.0f, 60.0f));
    pointer->pause();
    EXPECT_EQ (plugin().real ("monoon"), 1.0f);
    EXPECT_TRUE (plugin().host.begins.empty());

    // WIDTH at 60 %: 100 %, then back to 60 %.
    plugin().setReal ("width", 60.0f);
    settle();
    const auto width = model().layout.chipRect (GraphPart::widthChip).getCentre();
    pointer->click (width);
    EXPECT_FLOAT_EQ (plugin().real ("width"), 100.0f);
    pointer->click (width);
    EXPECT_NEAR (plugin().real ("width"), 60.0f, 0.05f);
}

TEST_F (ViewTest, DoubleClicksRestoreDefaultsButNotOnChips)
{
    plugin().setReal ("monoon", 1.0f);
    plugin().setReal ("monobass", 200.0f);
    settle();
    pointer->doubleClick ({ model().monoX, 300.0f });
    plugin().settle();
    EXPECT_NEAR (plugin().real ("monobass"), 120.0f, 0.01f);
    EXPECT_EQ (plugin().workspace().activeGestures, 0);
    EXPECT_EQ (plugin().host.begins.size(), plugin().host.ends.size());

    const float cut = plugin().real ("cuton");
    pointer->doubleClick (model().layout.chipRect (GraphPart::lowCutChip).getCentre());
    EXPECT_EQ (plugin().real ("cuton"), cut);
}

TEST_F (ViewTest, TooltipsNameThePartUnderThePointer)
{
    plugin().setReal ("lpfon", 1.0f);
    plugin().setReal ("monoon", 1.0f);
    plugin().setReal ("deesson", 1.0f);
    settle();
    const auto& m = model();
    EXPECT_EQ (view().tip (m.lowCutPoint), "Low cut corner");
    EXPECT_EQ (view().tip (m.lowPassPoint), "Low-pass corner");
    EXPECT_EQ (view().tip ({ m.monoX, 300.0f }), "Mono corner");
    EXPECT_EQ (view().tip ({ m.deessHiX, 440.0f }), "De-ess band");
    EXPECT_EQ (view().tip ({ (m.deessLoX + m.deessHiX) / 2.0f, m.thresholdY }), "De-ess threshold");
    EXPECT_EQ (view().tip (m.widthDot + juce::Point<float> (40.0f, 0.0f)), "Width line");
    const char* chips[] = { "Low cut", "Low-pass", "Bass mono", "Width", "De-esser" };
    for (std::size_t i = 0; i < chipRow.size(); ++i)
        EXPECT_EQ (view().tip (m.layout.chips[i].getCentre()), chips[i]);

    EXPECT_EQ (view().tip ({ 500.0f, 10.0f }), "Wet/dry balance");
    EXPECT_EQ (view().tip ({ 700.0f, 420.0f }), "");
    view().setBalanceStrip (false);
    EXPECT_EQ (view().tip ({ 500.0f, 10.0f }), "");
}

TEST_F (ViewTest, BalanceBandsFollowTheSpectraOnlyWhileShown)
{
    graph.play (1.0);
    view().setBalanceStrip (false);
    graph.refresh (true);
    for (double v : view().balanceBands().wet)
        ASSERT_EQ (v, 0.0);

    view().setBalanceStrip (true);
    graph.refresh (true);
    const auto& bands = view().balanceBands();
    EXPECT_GT (bands.wet[40], 0.0); // 2 kHz
    EXPECT_GT (bands.input[40], 0.0);
    // One step of the slow follower: a 90th of the way.
    const double power = graph.analysers[1]->bandPower (graph.analysers[1]->averagePrefix,
                                                        BalanceBands::bandFrequency (40), rig::Graph::rate);
    EXPECT_NEAR (bands.wet[40], power / 90.0, power * 1e-9);
    // Without new spectra nothing moves.
    const double before = bands.wet[40];
    graph.refresh (false);
    EXPECT_EQ (bands.wet[40], before);
}

// A strip shown again starts from nothing: what it followed before it was
// hidden is no balance of the sound that plays now.
TEST_F (ViewTest, ShowingTheBalanceStripAgainStartsItsBandsFromNothing)
{
    graph.play (1.0);
    graph.refresh (true);
    ASSERT_GT (view().balanceBands().wet[40], 0.0);
    ASSERT_GT (view().balanceBands().input[40], 0.0);

    view().setBalanceStrip (false);
    view().setBalanceStrip (true);
    const auto& bands = view().balanceBands();
    const auto followedBands = [] (const BandPowers& powers) {
        return std::count_if (powers.begin(), powers.end(), [] (double v) { return v != 0.0; });
    };
    EXPECT_EQ (followedBands (bands.wet), 0);
    EXPECT_EQ (followedBands (bands.input), 0);

    // Setting what is already shown keeps the bands.
    graph.refresh (true);
    const double followed = bands.wet[40];
    ASSERT_GT (followed, 0.0);
    view().setBalanceStrip (true);
    EXPECT_EQ (bands.wet[40], followed);
}

TEST_F (ViewTest, RefreshRepaintsOnlyWhatChanged)
{
    const int groundRenders = view().groundComponent().renders();

    EXPECT_FALSE (graph.refresh (false)); // nothing changed
    plugin().setReal ("lowcut", 300.0f);
    EXPECT_TRUE (graph.refresh (false));
    EXPECT_FALSE (graph.refresh (false));
    graph.play (0.5); // the rings hold a whole snapshot from here on
    graph.refresh (true);
    graph.play (0.1);
    EXPECT_TRUE (graph.refresh (true)); // new spectra
    EXPECT_TRUE (view().update (reverb::params::snapshot (graph.pointers), 44100.0, false, {}));

    // The de-esser's readouts count only while it is on.
    EXPECT_FALSE (view().update (reverb::params::snapshot (graph.pointers), 44100.0, false, { -20.0f, -3.0f }));
    EXPECT_FALSE (view().update (reverb::params::snapshot (graph.pointers), 44100.0, false, { -18.0f, -3.0f }));
    plugin().setReal ("deesson", 1.0f);
    EXPECT_TRUE (view().update (reverb::params::snapshot (graph.pointers), 44100.0, false, { -18.0f, -3.0f }));
    EXPECT_FALSE (view().update (reverb::params::snapshot (graph.pointers), 44100.0, false, { -18.0f, -3.0f }));
    EXPECT_TRUE (view().update (reverb::params::snapshot (graph.pointers), 44100.0, false, { -18.0f, -4.0f }));

    // A repaint that was asked for comes; the ground was painted again only
    // for the new rates, once for both.
    const int before = counting->paints;
    graph.play (0.1);
    EXPECT_TRUE (graph.refresh (true));
    for (int waited = 0; waited < 3000 && counting->paints == before; waited += 20)
        testing_support::pumpMessages (20);
    EXPECT_GT (counting->paints, before);
    EXPECT_EQ (view().groundComponent().renders(), groundRenders + 1);
}

TEST_F (ViewTest, SpectraRepaintedInBandsLookAsIfPaintedWhole)
{
    // New spectra compose again only the column bands they reach or left;
    // the picture must be the one that composing everything gives.
    graph.play (1.0);
    graph.refresh (true);
    window->snapshot();
    for (int step = 0; step < 3; ++step)
    {
        graph.play (0.25);
        graph.refresh (true);
    }
    const auto inBands = window->snapshot();

    // A new colour scheme (its unused last slot) composes the whole picture.
    const int layers = view().settingLayerRenders();
    auto scheme = plainScheme();
    scheme[4] = juce::Colour (0xFF123456);
    view().setColours (scheme);
    const auto whole = window->snapshot();
    ASSERT_EQ (view().settingLayerRenders(), layers + 1);

    // The settings' layers drawn straight or kept in a layer of their own
    // round differently by a level or two; a band left stale differs by far more.
    EXPECT_EQ (testing_support::pixelsApart (inBands, whole, 3), 0);
}

TEST_F (ViewTest, GroundIsPaintedAgainForANewRateAndNewGroundColours)
{
    pump();
    const int start = view().groundComponent().renders();
    const auto snapshot = [this] { return window->snapshot(); };

    view().update (reverb::params::snapshot (graph.pointers), 32000.0, false, {});
    snapshot();
    EXPECT_EQ (view().groundComponent().renders(), start + 1);

    // The curves' colours do not touch the ground; its own colours do.
    auto scheme = plainScheme();
    scheme[0] = juce::Colour (0xFFFF2020);
    view().setColours (scheme);
    snapshot();
    EXPECT_EQ (view().groundComponent().renders(), start + 1);

    const auto before = snapshot();
    view().setGroundColours (scheme);
    const auto after = snapshot();
    EXPECT_EQ (view().groundComponent().renders(), start + 2);
    // The well's light leans towards the new first colour.
    const juce::Point<int> middle { 505, 300 };
    EXPECT_GT (after.getPixelAt (middle.x, middle.y).getRed(), before.getPixelAt (middle.x, middle.y).getRed());

    view().setGroundColours (scheme); // the same again: no paint
    snapshot();
    EXPECT_EQ (view().groundComponent().renders(), start + 2);
}

TEST_F (ViewTest, AxisFollowsTheRateAndNoRateDrawsAt48k)
{
    view().update (reverb::params::snapshot (graph.pointers), 32000.0, false, {});
    EXPECT_DOUBLE_EQ (model().layout.axes.fMax, 16000.0);
    view().update (reverb::params::snapshot (graph.pointers), 0.0, true, {});
    EXPECT_DOUBLE_EQ (model().layout.axes.fMax, 20000.0);
    const auto image = window->snapshot(); // paints without a usable rate
    EXPECT_TRUE (std::isfinite (model().lowCutPoint.x));
    EXPECT_EQ (image.getWidth(), 1010);
}

TEST_F (ViewTest, UnderlayWithARevisionIsKeptInTheGround)
{
    int calls = 0;
    std::uint64_t revision = 1;
    juce::Rectangle<float> given;
    view().underlay = [&] (juce::Graphics& g, juce::Rectangle<float> r) {
        ++calls;
        given = r;
        g.setColour (juce::Colour (0xFFFF0000));
        g.fillRect (r.reduced (100.0f, 60.0f));
    };
    view().underlayRevision = [&] { return revision; };
    view().repaint();
    const auto first = window->snapshot();
    window->snapshot();
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (given, model().layout.plot);
    const auto red = first.getPixelAt (700, 300); // in the filled area, under the faint curves
    EXPECT_GT (red.getRed(), 2 * red.getGreen());

    revision = 2;
    view().repaint();
    window->snapshot();
    EXPECT_EQ (calls, 2);

    // Without a revision it is painted every time, over the ground.
    view().underlayRevision = nullptr;
    view().repaint();
    window->snapshot();
    window->snapshot();
    EXPECT_EQ (calls, 4);
}
