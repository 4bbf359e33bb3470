#include "editor/raster/ColumnSpans.h"

#include <algorithm>

namespace reverb::ui
{
void ColumnSpans::build (const std::vector<juce::Rectangle<int>>& areas, juce::Rectangle<int> picture)
{
    const int width = picture.getWidth();
    columns.resize ((std::size_t)width);
    for (int x : touched)
        columns[(std::size_t)x].clear();
    touched.clear();
    for (auto area : areas)
    {
        area = area.getIntersection (picture);
        if (area.isEmpty())
            continue;
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            auto& column = columns[(std::size_t)x];
            if (column.empty())
                touched.push_back (x);
            column.emplace_back (area.getY(), area.getBottom());
        }
    }

    used = 0;
    for (int x : touched)
    {
        auto& column = columns[(std::size_t)x];
        std::sort (column.begin(), column.end());
        int k = 0;
        for (std::size_t i = 0; i < column.size(); ++k)
        {
            auto [from, to] = column[i++];
            while (i < column.size() && column[i].first <= to)
                to = std::max (to, column[i++].second);
            if (k == used)
            {
                if ((int)layers.size() == used)
                    layers.emplace_back();
                auto& layer = layers[(std::size_t)used++];
                layer.from.assign ((std::size_t)width, 0);
                layer.to.assign ((std::size_t)width, 0);
                layer.bounds = {};
            }
            auto& layer = layers[(std::size_t)k];
            layer.from[(std::size_t)x] = from;
            layer.to[(std::size_t)x] = to;
            const auto piece = juce::Rectangle<int>::leftTopRightBottom (x, from, x + 1, to);
            layer.bounds = layer.bounds.isEmpty() ? piece : layer.bounds.getUnion (piece);
        }
    }
    for (int k = 0; k < used; ++k)
    {
        findRuns (layers[(std::size_t)k]);
        findPieces (layers[(std::size_t)k]);
    }
}

void ColumnSpans::findRuns (Layer& layer)
{
    layer.runs.clear();
    for (int x = layer.bounds.getX(); x < layer.bounds.getRight();)
    {
        const int from = layer.from[(std::size_t)x], to = layer.to[(std::size_t)x];
        const int start = x;
        while (x < layer.bounds.getRight() && layer.from[(std::size_t)x] == from && layer.to[(std::size_t)x] == to)
            ++x;
        if (to > from)
            layer.runs.push_back ({ start, x, from, to });
    }
}

void ColumnSpans::findPieces (Layer& layer)
{
    // One sweep down the rows: the runs that hold a row, left to right, with
    // those that touch joined into one piece.
    const int top = layer.bounds.getY(), height = layer.bounds.getHeight();
    layer.pieces.clear();
    layer.rowStart.assign ((std::size_t)height + 1, 0);
    if (layer.runs.empty())
        return;
    // The runs ordered by their first row, each row's left to right.
    startCount.assign ((std::size_t)height + 1, 0);
    for (const auto& run : layer.runs)
        ++startCount[(std::size_t) (run.from - top) + 1];
    for (int i = 0; i < height; ++i)
        startCount[(std::size_t)i + 1] += startCount[(std::size_t)i];
    byStart.resize (layer.runs.size());
    for (int r = 0; r < (int)layer.runs.size(); ++r)
        byStart[(std::size_t)startCount[(std::size_t) (layer.runs[(std::size_t)r].from - top)]++] = r;
    // startCount[i] is now where row i + 1's runs begin.

    active.clear();
    std::size_t next = 0;
    for (int i = 0; i < height; ++i)
    {
        const int y = top + i;
        const auto rowEnd = (std::size_t)startCount[(std::size_t)i];
        if (next < rowEnd)
        {
            // Run indices are in column order.
            joined.resize (active.size() + (rowEnd - next));
            std::merge (active.begin(), active.end(), byStart.begin() + (std::ptrdiff_t)next,
                        byStart.begin() + (std::ptrdiff_t)rowEnd, joined.begin());
            active.swap (joined);
            next = rowEnd;
        }
        // In one pass: the runs that ended leave, the others give the pieces.
        const auto first = layer.pieces.size();
        layer.rowStart[(std::size_t)i] = (int)first;
        std::size_t kept = 0;
        for (int r : active)
        {
            const auto& run = layer.runs[(std::size_t)r];
            if (run.to <= y)
                continue;
            active[kept++] = r;
            if (layer.pieces.size() > first && layer.pieces.back().x1 == run.x0)
                layer.pieces.back().x1 = run.x1;
            else
                layer.pieces.push_back ({ run.x0, run.x1 });
        }
        active.resize (kept);
    }
    layer.rowStart.back() = (int)layer.pieces.size();
}
} // namespace reverb::ui
