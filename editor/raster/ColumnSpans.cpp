#include "editor/raster/ColumnSpans.h"

#include <algorithm>

namespace reverb::ui
{
void ColumnSpans::build (const std::vector<juce::Rectangle<int>>& areas, juce::Rectangle<int> picture)
{
    width = picture.getWidth();
    clipAndOrder (areas, picture);
    used = 0;
    active.clear();
    std::size_t next = 0;
    int x = 0;
    while (next < clipped.size() || ! active.empty())
    {
        if (active.empty())
            x = std::max (x, clipped[next].getX());
        for (; next < clipped.size() && clipped[next].getX() <= x; ++next)
            enter (clipped[next]);
        int end = next < clipped.size() ? clipped[next].getX() : width;
        for (const auto& cover : active)
            end = std::min (end, cover.right);
        addSegment (x, end);
        x = end;
        leave (x);
    }
    for (int k = 0; k < used; ++k)
        findPieces (layers[(std::size_t)k]);
}

void ColumnSpans::clipAndOrder (const std::vector<juce::Rectangle<int>>& areas, juce::Rectangle<int> picture)
{
    clipped.clear();
    for (const auto& area : areas)
        if (const auto inside = area.getIntersection (picture); ! inside.isEmpty())
            clipped.push_back (inside);
    // The graph's changes come left to right already.
    const auto byLeft = [] (const auto& a, const auto& b) { return a.getX() < b.getX(); };
    if (! std::is_sorted (clipped.begin(), clipped.end(), byLeft))
        std::sort (clipped.begin(), clipped.end(), byLeft);
}

void ColumnSpans::enter (juce::Rectangle<int> area)
{
    active.push_back ({ area.getY(), area.getBottom(), area.getRight() });
    for (auto at = active.size() - 1; at > 0 && active[at].from < active[at - 1].from; --at)
        std::swap (active[at], active[at - 1]);
}

void ColumnSpans::leave (int x)
{
    active.erase (std::remove_if (active.begin(), active.end(), [x] (const Cover& c) { return c.right <= x; }),
                  active.end());
}

void ColumnSpans::addSegment (int x0, int x1)
{
    // The rows of overlapping or touching areas join; the k-th interval of
    // the columns goes to layer k.
    int k = 0;
    for (std::size_t i = 0; i < active.size(); ++k)
    {
        const int from = active[i].from;
        int to = active[i++].to;
        while (i < active.size() && active[i].from <= to)
            to = std::max (to, active[i++].to);
        auto& layer = k == used ? takeLayer() : layers[(std::size_t)k];
        std::fill (layer.from.begin() + x0, layer.from.begin() + x1, from);
        std::fill (layer.to.begin() + x0, layer.to.begin() + x1, to);
        const auto piece = juce::Rectangle<int>::leftTopRightBottom (x0, from, x1, to);
        layer.bounds = layer.bounds.isEmpty() ? piece : layer.bounds.getUnion (piece);
        auto& runs = layer.runs;
        if (! runs.empty() && runs.back().x1 == x0 && runs.back().from == from && runs.back().to == to)
            runs.back().x1 = x1;
        else
            runs.push_back ({ x0, x1, from, to });
    }
}

ColumnSpans::Layer& ColumnSpans::takeLayer()
{
    if ((int)layers.size() == used)
        layers.emplace_back();
    auto& layer = layers[(std::size_t)used++];
    // Of a picture this wide, only the columns of its last bounds hold rows.
    if ((int)layer.from.size() != width)
    {
        layer.from.assign ((std::size_t)width, 0);
        layer.to.assign ((std::size_t)width, 0);
    }
    else
    {
        std::fill (layer.from.begin() + layer.bounds.getX(), layer.from.begin() + layer.bounds.getRight(), 0);
        std::fill (layer.to.begin() + layer.bounds.getX(), layer.to.begin() + layer.bounds.getRight(), 0);
    }
    layer.bounds = {};
    layer.runs.clear();
    return layer;
}

namespace
{
// Calls f (from, to) for the rows of `run` that `other` does not hold.
template <typename F>
void rowsOutside (const ColumnSpans::Run& run, int otherFrom, int otherTo, F&& f)
{
    if (otherTo <= run.from || run.to <= otherFrom)
    {
        f (run.from, run.to);
        return;
    }
    if (run.from < otherFrom)
        f (run.from, otherFrom);
    if (otherTo < run.to)
        f (otherTo, run.to);
}
} // namespace

void ColumnSpans::findPieces (Layer& layer)
{
    // The runs are left to right and disjoint. So in a row, a piece starts
    // at a run where the run on its left does not touch it or does not hold
    // the row, ends likewise on the right, and the row's k-th start and
    // k-th end are those of its k-th piece.
    const int top = layer.bounds.getY(), height = layer.bounds.getHeight();
    const auto& runs = layer.runs;
    const auto left = [&runs] (std::size_t i, auto&& f) {
        const bool touches = i > 0 && runs[i - 1].x1 == runs[i].x0;
        rowsOutside (runs[i], touches ? runs[i - 1].from : 0, touches ? runs[i - 1].to : 0, f);
    };
    const auto right = [&runs] (std::size_t i, auto&& f) {
        const bool touches = i + 1 < runs.size() && runs[i + 1].x0 == runs[i].x1;
        rowsOutside (runs[i], touches ? runs[i + 1].from : 0, touches ? runs[i + 1].to : 0, f);
    };

    // The pieces of each row counted by the rows where they start and stop.
    auto& rowStart = layer.rowStart;
    rowStart.assign ((std::size_t)height + 1, 0);
    for (std::size_t i = 0; i < runs.size(); ++i)
        left (i, [&] (int from, int to) {
            ++rowStart[(std::size_t) (from - top)];
            --rowStart[(std::size_t) (to - top)];
        });
    int count = 0, total = 0;
    for (std::size_t i = 0; i < (std::size_t)height; ++i)
    {
        count += rowStart[i];
        rowStart[i] = total;
        total += count;
    }
    rowStart.back() = total;

    layer.pieces.resize ((std::size_t)total);
    startAt.assign (rowStart.begin(), rowStart.end() - 1);
    endAt.assign (rowStart.begin(), rowStart.end() - 1);
    auto* const pieces = layer.pieces.data();
    for (std::size_t i = 0; i < runs.size(); ++i)
    {
        const int x0 = runs[i].x0, x1 = runs[i].x1;
        left (i, [&] (int from, int to) {
            for (int y = from - top; y < to - top; ++y)
                pieces[startAt[(std::size_t)y]++].x0 = x0;
        });
        right (i, [&] (int from, int to) {
            for (int y = from - top; y < to - top; ++y)
                pieces[endAt[(std::size_t)y]++].x1 = x1;
        });
    }
}
} // namespace reverb::ui
