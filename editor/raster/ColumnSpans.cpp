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
        findRuns (layers[(std::size_t)k]);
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
} // namespace reverb::ui
