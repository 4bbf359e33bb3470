// Where new spectra change the graph: the rectangles the window shows again
// must hold every part that is drawn again, and cost little more than those
// parts themselves.

#include "editor/graph/SpectraChange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

namespace
{
using namespace reverb::ui;

// Spectra of noise: every line jumps by a few pixels from point to point
// and from one refresh to the next, the reverb's lying well below the input's
// at the left and near it at the right.
SpectrumCurves noisyCurves (const GraphLayout& layout, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> jitter (-6.0f, 6.0f);
    SpectrumCurves c;
    const int n = 900;
    const auto line = [&] (std::vector<juce::Point<float>>& out, float left, float right) {
        out.clear();
        for (int i = 0; i <= n; ++i)
        {
            const float t = (float)i / (float)n;
            const float y = layout.T + (left + (right - left) * t) * layout.h + jitter (random);
            out.emplace_back (t * layout.W, std::clamp (y, layout.T, layout.B));
        }
    };
    line (c.input.peak, 0.35f, 0.25f);
    line (c.input.average, 0.45f, 0.35f);
    line (c.wet.peak, 0.8f, 0.3f);
    line (c.wet.average, 0.9f, 0.4f);
    c.bandTop = c.wet.average;
    c.bandBottom = c.wet.average;
    for (std::size_t i = 0; i < c.bandTop.size(); ++i)
    {
        c.bandTop[i].y -= 8.0f;
        c.bandBottom[i].y = std::min (layout.B, c.bandBottom[i].y + 8.0f);
    }
    return c;
}

long long areaOf (const std::vector<juce::Rectangle<int>>& areas)
{
    long long sum = 0;
    for (const auto& r : areas)
        sum += (long long)r.getWidth() * r.getHeight();
    return sum;
}
} // namespace

TEST (SpectraChange, ShownRectanglesHoldWhatIsDrawnAgainAtLittleMoreCost)
{
    const GraphLayout layout (1010, 480, true, 48000.0);
    SpectraChange change;
    std::vector<juce::Rectangle<int>> redraw, shown;
    for (unsigned seed = 1; seed < 4; ++seed)
    {
        change.between (noisyCurves (layout, seed), noisyCurves (layout, seed + 10), layout, redraw, shown);
        ASSERT_FALSE (redraw.empty());

        // Every pixel drawn again is shown, and none is shown twice.
        juce::RectangleList<int> all;
        for (const auto& r : shown)
        {
            EXPECT_FALSE (all.intersectsRectangle (r)) << r.toString();
            all.add (r);
        }
        for (const auto& r : redraw)
            EXPECT_TRUE (all.containsRectangle (r)) << r.toString();

        // Few rectangles, and not many more pixels than are drawn again (one
        // box around each spectrum would show about three times as many).
        EXPECT_LE (shown.size(), 32u) << seed;
        EXPECT_LT (areaOf (shown), 2 * areaOf (redraw)) << seed;
    }
}

namespace
{
// Spectra whose lines jump by up to `jitter` pixels, n + 1 points across
// the graph: n above the graph's width gives pieces narrower than a pixel.
SpectrumCurves jitteredCurves (const GraphLayout& layout, int n, float jitter, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> offset (-jitter, jitter);
    SpectrumCurves c;
    const auto line = [&] (std::vector<juce::Point<float>>& out, float left, float right) {
        out.clear();
        for (int i = 0; i <= n; ++i)
        {
            const float t = (float)i / (float)n;
            out.emplace_back (t * layout.W, layout.T + (left + (right - left) * t) * layout.h + offset (random));
        }
    };
    line (c.input.peak, 0.3f, 0.2f);
    line (c.input.average, 0.5f, 0.3f);
    line (c.wet.peak, 0.7f, 0.35f);
    line (c.wet.average, 0.95f, 0.45f);
    line (c.bandTop, 0.85f, 0.4f);
    line (c.bandBottom, 1.05f, 0.5f);
    return c;
}

// What a change gives, in a few figures: a different rectangle anywhere
// changes the hash. (The curves come from the standard library's random
// engine and distribution as this platform's library makes them.)
struct Outcome
{
    std::size_t redrawn = 0, shown = 0;
    long long redrawnArea = 0, shownArea = 0;
    std::uint64_t hash = 0;
    bool operator== (const Outcome& o) const
    {
        return redrawn == o.redrawn && shown == o.shown && redrawnArea == o.redrawnArea && shownArea == o.shownArea &&
               hash == o.hash;
    }
};

std::ostream& operator<< (std::ostream& out, const Outcome& o)
{
    return out << "{ " << o.redrawn << ", " << o.shown << ", " << o.redrawnArea << ", " << o.shownArea << ", 0x"
               << std::hex << o.hash << std::dec << "ull }";
}

Outcome outcomeOf (const std::vector<juce::Rectangle<int>>& redraw, const std::vector<juce::Rectangle<int>>& shown)
{
    Outcome o { redraw.size(), shown.size(), areaOf (redraw), areaOf (shown), 14695981039346656037ull };
    for (const auto* list : { &redraw, &shown })
        for (const auto& r : *list)
            for (const int v : { r.getX(), r.getY(), r.getWidth(), r.getHeight() })
                o.hash = (o.hash ^ (std::uint64_t) (std::uint32_t)v) * 1099511628211ull;
    return o;
}

struct Pair
{
    const char* name;
    SpectrumCurves before, now;
};

std::vector<Pair> pairsFor (const GraphLayout& layout)
{
    std::vector<Pair> pairs;
    pairs.push_back ({ "noise", noisyCurves (layout, 1), noisyCurves (layout, 11) });
    pairs.push_back ({ "other noise", noisyCurves (layout, 2), noisyCurves (layout, 12) });
    pairs.push_back ({ "coarse points", jitteredCurves (layout, 256, 5.0f, 3), jitteredCurves (layout, 256, 5.0f, 4) });
    pairs.push_back ({ "fine points", jitteredCurves (layout, 900, 2.0f, 5), jitteredCurves (layout, 900, 2.0f, 6) });
    pairs.push_back (
        { "lines past the edges", jitteredCurves (layout, 500, 120.0f, 7), jitteredCurves (layout, 500, 120.0f, 8) });

    // A few points moved, some of them far: steep pieces, and one past the top.
    auto few = jitteredCurves (layout, 900, 3.0f, 9);
    pairs.push_back ({ "a few points", few, few });
    auto& moved = pairs.back().now;
    moved.input.peak[100].y += 3.5f;
    moved.input.peak[101].y -= 0.25f;
    moved.wet.peak[450].y -= 300.0f;
    moved.bandBottom[700].y += 1.0f;
    moved.bandTop[0].y = -20.0f;
    moved.wet.average[900].y += 40.0f;

    // One line with another number of points: every band where it may be.
    auto fewer = jitteredCurves (layout, 900, 3.0f, 10);
    pairs.push_back ({ "another count", fewer, fewer });
    pairs.back().now.wet.peak.pop_back();

    // The same lines at other places across: every piece moved.
    pairs.push_back ({ "points moved across", few, few });
    for (auto* line : { &pairs.back().now.input.average, &pairs.back().now.bandTop })
        for (auto& point : *line)
            point.x += 0.4f;

    pairs.push_back ({ "the same", few, few });
    return pairs;
}
} // namespace

// The rectangles that fixed pairs of spectra give are the ones they gave
// when the change was worked out piece by piece: a cheaper way of working
// it out must not draw or show anything else.
TEST (SpectraChange, FixedPairsGiveTheRectanglesTheyAlwaysGave)
{
    struct Case
    {
        int width, height;
        std::vector<Outcome> expected; // per pair, in pairsFor's order
    };
    const std::vector<Case> cases {
        { 1010,
          480,
          {
              { 925, 11, 90632, 151808, 0xcf5d7688eb79d49full },  // noise
              { 926, 11, 90630, 152066, 0x9625ceb7d75d43f0ull },  // other noise
              { 1499, 16, 70328, 180918, 0x2a4ad86a0f2e275dull }, // coarse points
              { 1498, 18, 51592, 167598, 0x60fa2b6bd989340bull }, // fine points
              { 253, 5, 422466, 458788, 0x2ad005335c3c3bceull },  // lines past the edges
              { 7, 5, 5212, 13844, 0xb25bac105e63d187ull },       // a few points
              { 253, 3, 466620, 466620, 0x41c87d644800ca05ull },  // another count
              { 506, 13, 19558, 58340, 0x330c5665195e30a7ull },   // points moved across
              { 0, 0, 0, 0, 0xcbf29ce484222325ull },              // the same
          } },
        { 1430,
          480,
          {
              { 1332, 18, 115982, 191478, 0xebbe38edb18dba62ull }, // noise
              { 1329, 17, 116172, 192692, 0xef534a53833d6ea5ull }, // other noise
              { 2121, 22, 94276, 235988, 0x1a5629f29c287266ull },  // coarse points
              { 2119, 26, 66480, 211160, 0x24ca5d2faa959dfcull },  // fine points
              { 358, 5, 571026, 633908, 0x2d3a0b26d9686ad0ull },   // lines past the edges
              { 8, 5, 4878, 13442, 0xbce658855e1b3168ull },        // a few points
              { 358, 4, 660660, 660660, 0x6610c265125e2171ull },   // another count
              { 716, 18, 24694, 64562, 0x36b0a8cec8999901ull },    // points moved across
              { 0, 0, 0, 0, 0xcbf29ce484222325ull },               // the same
          } },
        { 300,
          200,
          {
              { 75, 2, 26596, 30780, 0xaeb5d1e603715952ull },  // noise
              { 75, 2, 26628, 30420, 0x9204f8d30ba47d43ull },  // other noise
              { 130, 2, 21948, 27448, 0x378e4326a9809e2ull },  // coarse points
              { 146, 2, 21208, 26900, 0x1bd66277093aa828ull }, // fine points
              { 75, 1, 54600, 54600, 0xf17edae59ac0e7c1ull },  // lines past the edges
              { 5, 5, 2164, 8032, 0xb1d666d0ed3c1a01ull },     // a few points
              { 75, 1, 54600, 54600, 0xf17edae59ac0e7c1ull },  // another count
              { 132, 2, 10204, 18920, 0x2dd242a013204ffcull }, // points moved across
              { 0, 0, 0, 0, 0xcbf29ce484222325ull },           // the same
          } },
    };
    SpectraChange change; // one for all, as the view keeps it
    std::vector<juce::Rectangle<int>> redraw, shown;
    for (const auto& c : cases)
    {
        const GraphLayout layout (c.width, c.height, true, 48000.0);
        const auto pairs = pairsFor (layout);
        ASSERT_EQ (pairs.size(), c.expected.size());
        for (std::size_t p = 0; p < pairs.size(); ++p)
        {
            change.between (pairs[p].before, pairs[p].now, layout, redraw, shown);
            EXPECT_EQ (outcomeOf (redraw, shown), c.expected[p])
                << c.width << " x " << c.height << ", " << pairs[p].name;
        }
    }
}

// The view hands each change the curves of the one before: what a change
// keeps from the last one must give what a change worked out afresh gives,
// through steps where some lines hold still, points move across, a line
// gets another count and the graph another width.
TEST (SpectraChange, AChangeAfterAnotherGivesWhatAFreshOneGives)
{
    const GraphLayout wide (1010, 480, true, 48000.0), narrow (700, 480, true, 48000.0);
    std::vector<std::pair<const GraphLayout*, SpectrumCurves>> steps;
    for (unsigned seed = 20; seed < 23; ++seed)
        steps.push_back ({ &wide, jitteredCurves (wide, 900, 4.0f, seed) });
    auto held = steps.back().second;
    held.input.peak = steps[1].second.input.peak; // back to where it was two steps ago
    held.wet.average[300].y += 2.0f;
    steps.push_back ({ &wide, held });
    steps.push_back ({ &wide, held });
    auto across = held;
    for (auto& point : across.bandTop)
        point.x += 0.5f;
    steps.push_back ({ &wide, across });
    for (std::size_t i = 0; i < across.bandTop.size(); i += 3)
        across.bandTop[i].y -= 3.0f;
    steps.push_back ({ &wide, across });
    steps.push_back ({ &wide, jitteredCurves (wide, 900, 4.0f, 30) });
    auto shorter = steps.back().second;
    shorter.input.average.pop_back();
    steps.push_back ({ &wide, shorter });
    steps.push_back ({ &wide, jitteredCurves (wide, 900, 4.0f, 31) });
    steps.push_back ({ &narrow, jitteredCurves (narrow, 700, 4.0f, 32) });
    steps.push_back ({ &narrow, jitteredCurves (narrow, 700, 4.0f, 33) });

    SpectraChange kept;
    std::vector<juce::Rectangle<int>> redraw, shown, freshRedraw, freshShown;
    for (std::size_t i = 1; i < steps.size(); ++i)
    {
        const auto& layout = *steps[i].first;
        kept.between (steps[i - 1].second, steps[i].second, layout, redraw, shown);
        SpectraChange fresh;
        fresh.between (steps[i - 1].second, steps[i].second, layout, freshRedraw, freshShown);
        EXPECT_EQ (outcomeOf (redraw, shown), outcomeOf (freshRedraw, freshShown)) << "step " << i;
    }
}

namespace
{
// Lines of every shape a caller may hand over: noise of any size, steps,
// points that hold still, lines past the graph's edges, points out of order
// across, and now and then a point at infinity or not a number.
std::vector<juce::Point<float>> randomLine (std::mt19937& random, const GraphLayout& layout, int count)
{
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const float level = layout.T + unit (random) * layout.h, jump = 40.0f * unit (random) * unit (random);
    const bool disordered = unit (random) < 0.1f;
    std::vector<juce::Point<float>> line ((std::size_t)count);
    for (int i = 0; i < count; ++i)
    {
        const float t = count > 1 ? (float)i / (float)(count - 1) : 0.0f;
        float x = t * layout.W, y = level + jump * (unit (random) - 0.5f);
        if (disordered)
            x += 30.0f * (unit (random) - 0.5f);
        if (unit (random) < 0.003f)
            y = std::array<float, 4> { std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::quiet_NaN(), 1e20f }[(std::size_t)i % 4];
        line[(std::size_t)i] = { x, y };
    }
    return line;
}

// The line a refresh later: the same, moved here and there, moved
// everywhere, moved across, or with another number of points.
void changeLine (std::mt19937& random, const GraphLayout& layout, std::vector<juce::Point<float>>& line)
{
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const float kind = unit (random), size = 30.0f * unit (random) * unit (random);
    if (kind < 0.15f)
        return;
    if (kind < 0.2f)
    {
        line = randomLine (random, layout, std::max (0, (int)line.size() + (unit (random) < 0.5f ? 3 : -3)));
        return;
    }
    const float share = kind < 0.5f ? 0.02f : 1.0f;
    for (auto& p : line)
        if (unit (random) < share)
            p.y += size * (unit (random) - 0.5f);
    if (kind > 0.93f)
        for (auto& p : line)
            p.x += 2.0f * unit (random);
}

SpectrumCurves randomCurves (std::mt19937& random, const GraphLayout& layout, int count)
{
    SpectrumCurves c;
    for (auto* line : { &c.input.peak, &c.input.average, &c.wet.peak, &c.wet.average, &c.bandTop, &c.bandBottom })
        *line = randomLine (random, layout, count);
    return c;
}
} // namespace

// Runs of refreshes on graphs of many sizes, each refresh handed the curves
// of the one before, and now and then curves it did not see: the rectangles
// are the ones these always gave (one hash per run of refreshes).
TEST (SpectraChange, RandomRefreshesGiveTheRectanglesTheyAlwaysGave)
{
    struct Run
    {
        float width, height;
        int count; // points per line at first
        std::uint64_t expected;
    };
    const std::vector<Run> runs {
        { 1010, 480, 900, 0xa6140c7443d222ecull },  { 1430, 480, 900, 0xa7089f7b523d2368ull },
        { 1280, 600, 900, 0x74482ebb8dafaa85ull },  { 700, 480, 700, 0x32d3d7e1f03b8bf8ull },
        { 300, 200, 256, 0x5f1bf4b778743f81ull },   { 300, 200, 900, 0xd12565cb28cd0c37ull },
        { 1600, 1100, 900, 0x2f8c6a8cfdab2730ull }, { 1009.6f, 480, 900, 0x543acdcafc98d083ull },
        { 40, 60, 256, 0x19ec40711b3cb50dull },     { 5, 60, 3, 0x4f0663375f6287aeull },
        { 646, 360, 2, 0xbcbb7375bbedf9cbull },     { 1681, 612, 0, 0x11a7238c3c633fe1ull },
    };
    std::vector<juce::Rectangle<int>> redraw, shown;
    for (unsigned r = 0; r < runs.size(); ++r)
    {
        std::mt19937 random (1000 + r);
        SpectraChange change;
        GraphLayout layout ((int)std::ceil (runs[r].width), (int)runs[r].height, r % 2 == 0, 48000.0);
        layout.W = runs[r].width;
        auto curves = randomCurves (random, layout, runs[r].count);
        std::uint64_t hash = 14695981039346656037ull;
        for (int refresh = 0; refresh < 60; ++refresh)
        {
            auto next = curves;
            for (auto* line : { &next.input.peak, &next.input.average, &next.wet.peak, &next.wet.average, &next.bandTop,
                                &next.bandBottom })
                changeLine (random, layout, *line);
            const bool unseen = refresh % 17 == 16;
            const auto before = unseen ? randomCurves (random, layout, (int)curves.wet.peak.size()) : curves;
            change.between (before, next, layout, redraw, shown);
            hash = (hash ^ outcomeOf (redraw, shown).hash) * 1099511628211ull;
            curves = next;
        }
        EXPECT_EQ (hash, runs[r].expected) << runs[r].width << " x " << runs[r].height;
    }
}
