// What the pointer finds on the graph and which parameter changes its drags,
// chip clicks and double-clicks make, on a placed model without a window.

#include "editor/graph/GraphDrag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace reverb::ui;

namespace
{
constexpr double rate = 48000.0;

struct Board
{
    Board()
    {
        in.width = 1010;
        in.height = 480;
        in.balanceStrip = true;
        in.sampleRate = rate;
    }

    GraphModel& placed (GraphEmphasis emphasis = {})
    {
        model.place (in, emphasis);
        return model;
    }

    // A drag from the point through the others; the changes are applied to
    // the settings after each step, as the view does through its handles.
    std::vector<ParamChange> drag (GraphPart part, juce::Point<float> from, std::vector<juce::Point<float>> path,
                                   bool fine = false)
    {
        beginDrag (state, placed(), part, from, fine);
        std::vector<ParamChange> all;
        for (auto p : path)
        {
            ParamChange out[maxChanges];
            const int n = dragChanges (state, placed(), p, fine, out);
            for (int i = 0; i < n; ++i)
            {
                all.push_back (out[i]);
                set (out[i]);
            }
            if (part == GraphPart::widthLine && n > 0)
                state.widthUnderWay = true;
        }
        return all;
    }

    void set (const ParamChange& c)
    {
        for (int slot = 0; slot < EngineParams::numFields; ++slot)
            if (std::strcmp (c.id, names[slot]) == 0)
                in.params[slot] = c.value;
    }

    float x (double hz) const { return GraphLayout (in.width, in.height, in.balanceStrip, rate).xOf (hz); }

    static constexpr const char* names[EngineParams::numFields] = {
        "mode",     "variant",  "decay",    "predelay", "tone",     "density",    "mod",   "lowcut", "mix",
        "lpf",      "lpfslope", "cutslope", "bass",     "cuton",    "lpfon",      "width", "duck",   "monoon",
        "monobass", "deesson",  "deesslo",  "deesshi",  "deessthr", "deessrange", "duckon"
    };

    GraphInputs in;
    GraphModel model;
    GraphDrag state;
};

float last (const std::vector<ParamChange>& changes, const char* id)
{
    float value = std::nanf ("");
    for (const auto& c : changes)
        if (std::strcmp (c.id, id) == 0)
            value = c.value;
    return value;
}

int count (const std::vector<ParamChange>& changes, const char* id)
{
    int n = 0;
    for (const auto& c : changes)
        n += std::strcmp (c.id, id) == 0 ? 1 : 0;
    return n;
}
} // namespace

TEST (GraphHitTest, ChipsComeFirstThenLinesThenHandles)
{
    Board b;
    b.in.params.monoon = 1.0f;
    b.in.params.deesson = 1.0f;
    b.in.params.lpfon = 1.0f;
    const auto& m = b.placed();
    for (std::size_t i = 0; i < chipRow.size(); ++i)
        EXPECT_EQ (partAt (m, m.layout.chips[i].getCentre()), chipRow[i].part) << i;

    EXPECT_EQ (partAt (m, { m.monoX + 5.0f, 300.0f }), GraphPart::monoCorner);
    EXPECT_EQ (partAt (m, { m.deessLoX - 5.0f, 300.0f }), GraphPart::deessLowEdge);
    EXPECT_EQ (partAt (m, { m.deessHiX + 5.0f, 300.0f }), GraphPart::deessHighEdge);
    const float mid = (m.deessLoX + m.deessHiX) / 2.0f;
    EXPECT_EQ (partAt (m, { mid, m.thresholdY + 5.0f }), GraphPart::deessThreshold);
    // Near an edge the edge wins over the threshold.
    EXPECT_EQ (partAt (m, { m.deessLoX + 5.0f, m.thresholdY }), GraphPart::deessLowEdge);
}

TEST (GraphHitTest, HandlesAroundTheirPointsAndAlongTheirGuides)
{
    Board b;
    b.in.params.lpfon = 1.0f;
    const auto& m = b.placed();
    EXPECT_EQ (partAt (m, m.lowCutPoint + juce::Point<float> (9.0f, 9.0f)), GraphPart::lowCutHandle);
    EXPECT_EQ (partAt (m, m.lowCutPoint + juce::Point<float> (11.0f, 11.0f)), GraphPart::none);
    EXPECT_EQ (partAt (m, { m.lowPassPoint.x + 4.0f, 440.0f }), GraphPart::lowPassHandle);
    EXPECT_EQ (partAt (m, { m.lowPassPoint.x + 7.0f, 440.0f }), GraphPart::none);
    EXPECT_EQ (partAt (m, { 700.0f, 440.0f }), GraphPart::none);
}

TEST (GraphHitTest, SwitchedOffPartsAreNeverHit)
{
    Board b;
    b.in.params.cuton = 0.0f;
    const auto& m = b.placed();
    EXPECT_EQ (partAt (m, m.lowCutPoint), GraphPart::none);
    EXPECT_EQ (partAt (m, m.lowPassPoint), GraphPart::none);
    EXPECT_EQ (partAt (m, { m.monoX, 300.0f }), GraphPart::none);
    EXPECT_EQ (partAt (m, { m.deessLoX, 300.0f }), GraphPart::none);
    EXPECT_EQ (partAt (m, { (m.deessLoX + m.deessHiX) / 2.0f, m.thresholdY }), GraphPart::none);
    // At full width without bass mono the width line is not there to grab.
    EXPECT_EQ (partAt (m, { 600.0f, m.widthLineY (m.layout.frequencyAt (600.0f)) }), GraphPart::none);
}

TEST (GraphHitTest, EqualDistanceGoesToTheLowCut)
{
    Board b;
    b.in.params.lowcut = 700.0f;
    b.in.params.lpfon = 1.0f;
    b.in.params.lpf = 700.0f;
    const auto& m = b.placed();
    ASSERT_EQ (m.lowCutPoint.x, m.lowPassPoint.x);
    EXPECT_EQ (partAt (m, { m.lowCutPoint.x, 440.0f }), GraphPart::lowCutHandle);
    // The nearer one wins otherwise.
    b.in.params.lpf = 1000.0f;
    const auto& m2 = b.placed();
    EXPECT_EQ (partAt (m2, m2.lowPassPoint + juce::Point<float> (-2.0f, 0.0f)), GraphPart::lowPassHandle);
}

TEST (GraphHitTest, WidthLineAfterTheMonoCornerOnly)
{
    Board b;
    b.in.params.width = 60.0f;
    const auto& m = b.placed();
    EXPECT_EQ (partAt (m, { 600.0f, m.widthLineY (m.layout.frequencyAt (600.0f)) + 4.0f }), GraphPart::widthLine);
    EXPECT_EQ (partAt (m, { 600.0f, m.widthLineY (m.layout.frequencyAt (600.0f)) + 7.0f }), GraphPart::none);

    b.in.params.monoon = 1.0f;
    const auto& mono = b.placed();
    const float before = mono.monoX - 20.0f;
    EXPECT_EQ (partAt (mono, { before, mono.widthLineY (mono.layout.frequencyAt (before)) }), GraphPart::none);

    // Hovering the WIDTH chip shows the line at full width, and it can be grabbed.
    b.in.params.monoon = 0.0f;
    b.in.params.width = 100.0f;
    const auto& faint = b.placed ({ false, true });
    ASSERT_EQ (faint.widthMode, 1);
    EXPECT_EQ (partAt (faint, { 600.0f, faint.widthLineY (1000.0) }), GraphPart::widthLine);
}

TEST (GraphDrag, LowCutStopsAt1kOrHalfTheLowPass)
{
    Board b;
    const auto& m = b.placed();
    auto changes = b.drag (GraphPart::lowCutHandle, m.lowCutPoint, { { b.x (5000.0), m.lowCutPoint.y } });
    EXPECT_FLOAT_EQ (last (changes, "lowcut"), 1000.0f);

    Board lp;
    lp.in.params.lpfon = 1.0f;
    lp.in.params.lpf = 1200.0f;
    const auto& m2 = lp.placed();
    changes = lp.drag (GraphPart::lowCutHandle, m2.lowCutPoint, { { lp.x (5000.0), m2.lowCutPoint.y } });
    EXPECT_FLOAT_EQ (last (changes, "lowcut"), 600.0f);
    // Left, it stops at 20 Hz.
    changes = lp.drag (GraphPart::lowCutHandle, lp.placed().lowCutPoint, { { -50.0f, 200.0f } });
    EXPECT_FLOAT_EQ (last (changes, "lowcut"), 20.0f);
}

TEST (GraphDrag, LowPassStopsAt500OrTwiceTheLowCut)
{
    Board b;
    b.in.params.lpfon = 1.0f;
    b.in.params.cuton = 0.0f;
    auto changes = b.drag (GraphPart::lowPassHandle, b.placed().lowPassPoint, { { b.x (100.0), 200.0f } });
    EXPECT_FLOAT_EQ (last (changes, "lpf"), 500.0f);

    Board cut;
    cut.in.params.lpfon = 1.0f;
    cut.in.params.lowcut = 400.0f;
    changes = cut.drag (GraphPart::lowPassHandle, cut.placed().lowPassPoint, { { cut.x (100.0), 200.0f } });
    EXPECT_FLOAT_EQ (last (changes, "lpf"), 800.0f);
    // Right, it stops at 20 kHz.
    changes = cut.drag (GraphPart::lowPassHandle, cut.placed().lowPassPoint, { { 2000.0f, 200.0f } });
    EXPECT_FLOAT_EQ (last (changes, "lpf"), 20000.0f);
}

TEST (GraphDrag, VerticalTravelStepsTheSlope)
{
    Board b;
    ASSERT_EQ (b.in.params.cutslope, 1.0f); // 12 dB/oct
    const auto start = b.placed().lowCutPoint;
    auto changes = b.drag (GraphPart::lowCutHandle, start, { start + juce::Point<float> (0.0f, 25.0f) });
    EXPECT_EQ (count (changes, "cutslope"), 1);
    EXPECT_FLOAT_EQ (last (changes, "cutslope"), 2.0f);
    EXPECT_EQ (count (changes, "lowcut"), 1);

    // Another 25 pixels in the same drag change nothing more.
    ParamChange out[maxChanges];
    const int n = dragChanges (b.state, b.placed(), start + juce::Point<float> (0.0f, 50.0f), false, out);
    EXPECT_EQ (n, 1);
    EXPECT_STREQ (out[0].id, "lowcut");

    // Small moves add up; up goes back.
    changes = b.drag (GraphPart::lowCutHandle, start,
                      { start + juce::Point<float> (0.0f, -10.0f), start + juce::Point<float> (0.0f, -20.0f),
                        start + juce::Point<float> (0.0f, -26.0f) });
    EXPECT_EQ (count (changes, "cutslope"), 1);
    EXPECT_FLOAT_EQ (last (changes, "cutslope"), 1.0f);
}

// A board at 50 % width, with the width line's y at 1 kHz and its scale.
struct WidthBoard : Board
{
    WidthBoard()
    {
        in.params.width = 50.0f;
        const auto& m = placed();
        y = m.widthLineY (1000.0);
        pxPerDb = m.layout.h / 54.0f;
    }
    float y = 0.0f, pxPerDb = 1.0f;
};

TEST (GraphDrag, WidthFollowsTheLineInDecibels)
{
    WidthBoard b;
    const float y = b.y, pxPerDb = b.pxPerDb;

    // An event at the anchor changes nothing until the drag is under way.
    auto changes = b.drag (GraphPart::widthLine, { 600.0f, y }, { { 610.0f, y } });
    EXPECT_TRUE (changes.empty());

    changes = b.drag (GraphPart::widthLine, { 600.0f, y }, { { 600.0f, y - 6.0206f * pxPerDb } });
    EXPECT_NEAR (last (changes, "width"), 100.0f, 0.01f);
    b.in.params.width = 50.0f;
    changes = b.drag (GraphPart::widthLine, { 600.0f, y }, { { 600.0f, y + 6.0f * pxPerDb }, { 600.0f, y } });
    EXPECT_NEAR (changes[0].value, 25.06f, 0.02f);
    EXPECT_FLOAT_EQ (changes[1].value, 50.0f); // back at the anchor: its width exactly

    b.in.params.width = 50.0f;
    changes = b.drag (GraphPart::widthLine, { 600.0f, y }, { { 600.0f, y + 60.0f * pxPerDb } });
    EXPECT_EQ (last (changes, "width"), 0.0f);
    b.in.params.width = 50.0f;
    changes = b.drag (GraphPart::widthLine, { 600.0f, y }, { { 600.0f, y - 60.0f * pxPerDb } });
    EXPECT_EQ (last (changes, "width"), 100.0f);
}

TEST (GraphDrag, ShiftMakesTheWidthTenTimesFinerFromWhereItIs)
{
    WidthBoard b;
    const float y = b.y, pxPerDb = b.pxPerDb;
    auto changes = b.drag (GraphPart::widthLine, { 600.0f, y }, { { 600.0f, y + 6.0f * pxPerDb } });
    const float reached = changes.back().value;

    // Shift pressed now: the last point and the width reached anchor the rest.
    ParamChange out[maxChanges];
    ASSERT_EQ (dragChanges (b.state, b.placed(), { 600.0f, y + 16.0f * pxPerDb }, true, out), 1);
    EXPECT_NEAR (out[0].value, reached * std::pow (10.0f, -1.0f / 20.0f), 0.01f);
}

TEST (GraphDrag, DeesserEdgesAndThreshold)
{
    Board b;
    b.in.params.deesson = 1.0f;
    auto changes = b.drag (GraphPart::deessLowEdge, { b.x (5000.0), 300.0f }, { { b.x (1500.0), 300.0f } });
    EXPECT_FLOAT_EQ (last (changes, "deesslo"), 2000.0f);
    changes = b.drag (GraphPart::deessLowEdge, { b.x (2000.0), 300.0f }, { { b.x (15000.0), 300.0f } });
    EXPECT_NEAR (last (changes, "deesslo"), 9000.0f / 1.15f, 0.01f);

    changes = b.drag (GraphPart::deessHighEdge, { b.x (9000.0), 300.0f }, { { b.x (2000.0), 300.0f } });
    EXPECT_NEAR (last (changes, "deesshi"), 1.15f * 7826.087f, 0.05f);
    changes = b.drag (GraphPart::deessHighEdge, { b.x (9000.0), 300.0f }, { { 2000.0f, 300.0f } });
    EXPECT_FLOAT_EQ (last (changes, "deesshi"), 16000.0f);

    const auto& m = b.placed();
    const float mid = (m.deessLoX + m.deessHiX) / 2.0f;
    changes = b.drag (GraphPart::deessThreshold, { mid, m.thresholdY }, { { mid, m.layout.T + m.layout.h / 4.0f } });
    EXPECT_FLOAT_EQ (last (changes, "deessthr"), -15.0f);
    changes = b.drag (GraphPart::deessThreshold, { mid, m.thresholdY }, { { mid, 1000.0f } });
    EXPECT_FLOAT_EQ (last (changes, "deessthr"), -60.0f);
}

TEST (GraphDrag, ThresholdOfAPlotWithoutHeightStaysPut)
{
    Board b;
    b.in.height = 40; // the chips take all of it: no plot
    b.in.params.deesson = 1.0f;
    const auto& m = b.placed();
    ASSERT_EQ (m.layout.h, 0.0f);
    const float mid = (m.deessLoX + m.deessHiX) / 2.0f;
    ASSERT_EQ (partAt (m, { mid, m.thresholdY }), GraphPart::deessThreshold);
    const auto changes = b.drag (GraphPart::deessThreshold, { mid, m.thresholdY }, { { mid, m.thresholdY + 10.0f } });
    EXPECT_TRUE (changes.empty());
}

TEST (GraphDrag, MonoCornerStaysBetween40And300)
{
    Board b;
    b.in.params.monoon = 1.0f;
    auto changes = b.drag (GraphPart::monoCorner, { b.placed().monoX, 300.0f }, { { 0.0f, 300.0f } });
    EXPECT_FLOAT_EQ (last (changes, "monobass"), 40.0f);
    changes = b.drag (GraphPart::monoCorner, { b.placed().monoX, 300.0f }, { { b.x (200.0), 300.0f } });
    EXPECT_NEAR (last (changes, "monobass"), 200.0f, 0.5f);
    changes = b.drag (GraphPart::monoCorner, { b.placed().monoX, 300.0f }, { { 900.0f, 300.0f } });
    EXPECT_FLOAT_EQ (last (changes, "monobass"), 300.0f);
}

TEST (GraphChips, WidthChipRemembersTheWidthItReplaced)
{
    Board b;
    b.in.params.width = 60.0f;
    const auto chip = b.placed().layout.chipRect (GraphPart::widthChip).getCentre();
    ParamChange out[maxChanges];

    beginDrag (b.state, b.placed(), GraphPart::widthChip, chip, false);
    ASSERT_EQ (chipToggle (b.state, b.placed(), chip, out), 1);
    EXPECT_FLOAT_EQ (out[0].value, 100.0f);
    b.set (out[0]);
    beginDrag (b.state, b.placed(), GraphPart::widthChip, chip, false);
    ASSERT_EQ (chipToggle (b.state, b.placed(), chip, out), 1);
    EXPECT_FLOAT_EQ (out[0].value, 60.0f);

    // At 100 % from the start the chip brings 60 %.
    Board fresh;
    beginDrag (fresh.state, fresh.placed(), GraphPart::widthChip, chip, false);
    ASSERT_EQ (chipToggle (fresh.state, fresh.placed(), chip, out), 1);
    EXPECT_FLOAT_EQ (out[0].value, 60.0f);
}

TEST (GraphChips, SwitchesFlipOnlyWhenReleasedOnTheChip)
{
    Board b;
    const auto& m = b.placed();
    const std::pair<GraphPart, const char*> chips[] = { { GraphPart::lowCutChip, "cuton" },
                                                        { GraphPart::lowPassChip, "lpfon" },
                                                        { GraphPart::bassMonoChip, "monoon" },
                                                        { GraphPart::deesserChip, "deesson" } };
    for (const auto& [part, id] : chips)
    {
        const auto centre = m.layout.chipRect (part).getCentre();
        ParamChange out[maxChanges];
        beginDrag (b.state, m, part, centre, false);
        EXPECT_EQ (chipToggle (b.state, m, centre + juce::Point<float> (0.0f, 40.0f), out), 0) << id;
        ASSERT_EQ (chipToggle (b.state, m, centre, out), 1) << id;
        EXPECT_STREQ (out[0].id, id);
        EXPECT_EQ (out[0].value, std::strcmp (id, "cuton") == 0 ? 0.0f : 1.0f) << id;
    }
}

TEST (GraphChips, WidthLineDragRemembersItsWidthForTheChip)
{
    Board b;
    b.in.params.width = 50.0f;
    const auto& m = b.placed();
    const float y = m.widthLineY (1000.0);
    b.drag (GraphPart::widthLine, { 600.0f, y }, { { 600.0f, y + 20.0f } });
    endDrag (b.state, b.placed());
    EXPECT_FLOAT_EQ (b.state.lastWidth, b.in.params.width);
    EXPECT_LT (b.state.lastWidth, 50.0f);
    b.state.reset();
    EXPECT_FLOAT_EQ (b.state.lastWidth, b.in.params.width);
}

TEST (GraphChips, DoubleClickDefaults)
{
    const std::pair<GraphPart, ParamChange> cases[] = {
        { GraphPart::lowCutHandle, { "lowcut", 150.0f } },     { GraphPart::lowPassHandle, { "lpf", 8000.0f } },
        { GraphPart::monoCorner, { "monobass", 120.0f } },     { GraphPart::widthLine, { "width", 100.0f } },
        { GraphPart::deessLowEdge, { "deesslo", 5000.0f } },   { GraphPart::deessHighEdge, { "deesshi", 9000.0f } },
        { GraphPart::deessThreshold, { "deessthr", -45.0f } },
    };
    for (const auto& [part, expected] : cases)
    {
        ParamChange out[maxChanges];
        ASSERT_EQ (defaultFor (part, out), 1);
        EXPECT_STREQ (out[0].id, expected.id);
        EXPECT_EQ (out[0].value, expected.value);
    }
    ParamChange out[maxChanges];
    for (auto part : { GraphPart::none, GraphPart::lowCutChip, GraphPart::widthChip, GraphPart::deesserChip })
        EXPECT_EQ (defaultFor (part, out), 0);
}
