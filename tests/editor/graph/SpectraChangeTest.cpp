// Where new spectra change the graph: the rectangles the window shows again
// must hold every part that is drawn again, and cost little more than those
// parts themselves.

#include "editor/graph/SpectraChange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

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
