// The layers of column spans against a plain reference made pixel by pixel:
// which pixels the areas cover, each column's covered rows as intervals,
// the k-th of a column in layer k, and runs, pieces and bounds read off
// those pixels.

#include "editor/raster/ColumnSpans.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{
using reverb::ui::ColumnSpans;
using Areas = std::vector<juce::Rectangle<int>>;

std::vector<ColumnSpans::Layer> referenceLayers (const Areas& areas, juce::Rectangle<int> picture)
{
    const int width = picture.getWidth(), height = picture.getHeight();
    std::vector<bool> covered ((std::size_t) (width * height), false);
    for (const auto& area : areas)
    {
        const auto inside = area.getIntersection (picture);
        for (int y = inside.getY(); y < inside.getBottom(); ++y)
            for (int x = inside.getX(); x < inside.getRight(); ++x)
                covered[(std::size_t) (y * width + x)] = true;
    }
    std::vector<ColumnSpans::Layer> layers;
    for (int x = 0; x < width; ++x)
    {
        std::size_t k = 0;
        for (int y = 0; y < height; ++k)
        {
            while (y < height && ! covered[(std::size_t) (y * width + x)])
                ++y;
            if (y == height)
                break;
            const int from = y;
            while (y < height && covered[(std::size_t) (y * width + x)])
                ++y;
            if (k == layers.size())
            {
                layers.emplace_back();
                layers.back().from.assign ((std::size_t)width, 0);
                layers.back().to.assign ((std::size_t)width, 0);
            }
            layers[k].from[(std::size_t)x] = from;
            layers[k].to[(std::size_t)x] = y;
            layers[k].bounds = layers[k].bounds.getUnion ({ x, from, 1, y - from });
        }
    }
    for (auto& layer : layers)
    {
        const auto held = [&layer] (int x, int y) {
            return layer.from[(std::size_t)x] <= y && y < layer.to[(std::size_t)x];
        };
        for (int x = 0; x < width; ++x)
        {
            const int from = layer.from[(std::size_t)x], to = layer.to[(std::size_t)x];
            if (to == from)
                continue;
            if (! layer.runs.empty() && layer.runs.back().x1 == x && layer.runs.back().from == from &&
                layer.runs.back().to == to)
                ++layer.runs.back().x1;
            else
                layer.runs.push_back ({ x, x + 1, from, to });
        }
        for (int y = layer.bounds.getY(); y < layer.bounds.getBottom(); ++y)
        {
            layer.rowStart.push_back ((int)layer.pieces.size());
            for (int x = 0; x < width; ++x)
                if (held (x, y))
                {
                    if (x > 0 && held (x - 1, y))
                        ++layer.pieces.back().x1;
                    else
                        layer.pieces.push_back ({ x, x + 1 });
                }
        }
        layer.rowStart.push_back ((int)layer.pieces.size());
    }
    return layers;
}

std::string describe (const ColumnSpans::Layer& layer)
{
    std::string s = "bounds " + layer.bounds.toString().toStdString() + "\nruns";
    for (const auto& r : layer.runs)
        s += " [" + std::to_string (r.x0) + "," + std::to_string (r.x1) + ")x[" + std::to_string (r.from) + "," +
             std::to_string (r.to) + ")";
    s += "\npieces";
    for (std::size_t i = 0; i + 1 < layer.rowStart.size(); ++i)
    {
        s += " |";
        for (int p = layer.rowStart[i]; p < layer.rowStart[i + 1]; ++p)
            s += " " + std::to_string (layer.pieces[(std::size_t)p].x0) + "-" +
                 std::to_string (layer.pieces[(std::size_t)p].x1);
    }
    return s;
}

void expectSameAsReference (const ColumnSpans& spans, const Areas& areas, juce::Rectangle<int> picture)
{
    const auto expected = referenceLayers (areas, picture);
    ASSERT_EQ (spans.layerCount(), (int)expected.size());
    for (int k = 0; k < spans.layerCount(); ++k)
    {
        const auto& got = spans.layer (k);
        const auto& want = expected[(std::size_t)k];
        SCOPED_TRACE ("layer " + std::to_string (k) + "\nexpected " + describe (want) + "\ngot " + describe (got));
        EXPECT_EQ (got.from, want.from);
        EXPECT_EQ (got.to, want.to);
        EXPECT_EQ (got.bounds, want.bounds);
        ASSERT_EQ (got.runs.size(), want.runs.size());
        for (std::size_t i = 0; i < want.runs.size(); ++i)
        {
            EXPECT_EQ (got.runs[i].x0, want.runs[i].x0);
            EXPECT_EQ (got.runs[i].x1, want.runs[i].x1);
            EXPECT_EQ (got.runs[i].from, want.runs[i].from);
            EXPECT_EQ (got.runs[i].to, want.runs[i].to);
        }
        EXPECT_EQ (got.rowStart, want.rowStart);
        ASSERT_EQ (got.pieces.size(), want.pieces.size());
        for (std::size_t i = 0; i < want.pieces.size(); ++i)
        {
            EXPECT_EQ (got.pieces[i].x0, want.pieces[i].x0);
            EXPECT_EQ (got.pieces[i].x1, want.pieces[i].x1);
        }
    }
}

// What the graph's changes look like: disjoint bands of a few columns, in
// each a few row intervals top to bottom, at a zoom.
Areas bandsOfRows (std::mt19937& random, juce::Rectangle<int> picture, int zoom)
{
    Areas areas;
    const int band = 4 * zoom;
    for (int x = 0; x < picture.getWidth(); x += band)
    {
        int y = (int)(random() % 12u) * zoom;
        const int count = (int)(random() % 4u);
        for (int i = 0; i < count && y < picture.getHeight(); ++i)
        {
            const int rows = (1 + (int)(random() % 20u)) * zoom;
            areas.push_back ({ x, y, band, rows });
            y += rows + (1 + (int)(random() % 10u)) * zoom;
        }
    }
    return areas;
}

// Rectangles of any kind: overlapping, touching, repeated, empty, reaching
// out of the picture or wholly outside it, in any order.
Areas anyRectangles (std::mt19937& random, juce::Rectangle<int> picture)
{
    const auto between = [&random] (int lo, int hi) { return lo + (int)(random() % (unsigned)(hi - lo + 1)); };
    Areas areas;
    const int count = between (0, 12);
    for (int i = 0; i < count; ++i)
    {
        const int kind = between (0, 9);
        if (kind == 0 && ! areas.empty())
            areas.push_back (areas[(std::size_t)between (0, (int)areas.size() - 1)]);
        else if (kind == 1 && ! areas.empty())
        {
            // Touching another at one of its edges.
            const auto other = areas[(std::size_t)between (0, (int)areas.size() - 1)];
            const int w = between (1, 8), h = between (1, 8);
            const juce::Rectangle<int> next[] = { { other.getRight(), other.getY(), w, h },
                                                  { other.getX(), other.getBottom(), w, h },
                                                  { other.getX() - w, other.getY(), w, other.getHeight() },
                                                  { other.getX(), other.getY() - h, other.getWidth(), h } };
            areas.push_back (next[between (0, 3)]);
        }
        else if (kind == 2)
            areas.push_back ({ between (-5, picture.getWidth() + 5), between (-5, picture.getHeight() + 5),
                               between (0, 1) * between (0, 6), between (0, 1) * between (0, 6) });
        else
        {
            const int x = between (-8, picture.getWidth() + 2), y = between (-8, picture.getHeight() + 2);
            areas.push_back (
                { x, y, between (1, picture.getWidth() / 2 + 4), between (1, picture.getHeight() / 2 + 4) });
        }
    }
    return areas;
}
} // namespace

TEST (ColumnSpans, LayersAreThoseOfTheCoveredPixels)
{
    using R = juce::Rectangle<int>;
    const R picture (0, 0, 24, 16);
    const struct
    {
        const char* what;
        Areas areas;
    } cases[] = {
        { "nothing", {} },
        { "only empty areas", { { 3, 3, 0, 5 }, { 3, 3, 5, 0 } } },
        { "only areas outside the picture", { { 24, 0, 4, 4 }, { -4, 0, 4, 4 }, { 0, 16, 4, 2 }, { 0, -3, 4, 3 } } },
        { "the whole picture and beyond", { { -5, -5, 40, 40 } } },
        { "one pixel in each corner", { { 0, 0, 1, 1 }, { 23, 0, 1, 1 }, { 0, 15, 1, 1 }, { 23, 15, 1, 1 } } },
        { "rows touching in a column join", { { 2, 2, 4, 3 }, { 2, 5, 4, 3 } } },
        { "rows a row apart stay two", { { 2, 2, 4, 3 }, { 2, 6, 4, 3 } } },
        { "overlapping, listed bottom first", { { 2, 8, 4, 5 }, { 2, 1, 4, 3 }, { 2, 3, 4, 6 } } },
        { "one inside another", { { 1, 1, 10, 10 }, { 3, 3, 2, 2 } } },
        { "neighbours with the same rows make one run", { { 0, 4, 3, 5 }, { 3, 4, 5, 5 } } },
        { "neighbours with other rows join in the rows they share",
          { { 0, 4, 3, 5 }, { 3, 6, 5, 5 }, { 8, 0, 2, 16 } } },
        { "a column between two with nothing", { { 0, 2, 2, 2 }, { 3, 2, 2, 2 } } },
        { "three layers and a deeper column",
          { { 0, 0, 6, 2 }, { 0, 4, 6, 2 }, { 0, 8, 6, 2 }, { 2, 12, 2, 2 }, { 4, 4, 6, 8 } } },
        { "staggered widths", { { 0, 0, 12, 2 }, { 4, 3, 12, 2 }, { 8, 1, 12, 6 }, { 6, 10, 3, 6 } } },
    };
    ColumnSpans spans;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        spans.build (c.areas, picture);
        expectSameAsReference (spans, c.areas, picture);
    }
}

TEST (ColumnSpans, RandomAreasGiveTheReferenceLayersFrameAfterFrame)
{
    // One set of spans built again and again, as the view does at every
    // refresh: more layers, fewer, other columns and another picture size
    // must leave nothing of the frames before.
    std::mt19937 random (7);
    const juce::Rectangle<int> pictures[] = { { 0, 0, 40, 24 }, { 0, 0, 17, 31 }, { 0, 0, 1, 1 }, { 0, 0, 64, 9 } };
    ColumnSpans spans;
    for (int frame = 0; frame < 3000; ++frame)
    {
        const auto picture = pictures[(frame / 50) % 4];
        const int kind = (int)(random() % 3u);
        auto areas =
            kind == 0 ? bandsOfRows (random, picture, 1 + (int)(random() % 2u)) : anyRectangles (random, picture);
        if (kind == 2)
        {
            // Bands and any rectangles mixed, the bands in another order.
            auto bands = bandsOfRows (random, picture, 1);
            std::shuffle (bands.begin(), bands.end(), random);
            areas.insert (areas.end(), bands.begin(), bands.end());
        }
        SCOPED_TRACE ("frame " + std::to_string (frame));
        spans.build (areas, picture);
        expectSameAsReference (spans, areas, picture);
        if (HasFatalFailure() || HasFailure())
            return;
    }
}
