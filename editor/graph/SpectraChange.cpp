#include "editor/graph/SpectraChange.h"

#include <algorithm>
#include <cmath>

namespace reverb::ui
{
namespace
{
using Points = std::vector<juce::Point<float>>;

// The lines as the raster draws them, with half the thickness of their
// strokes: the edges of the washes and of the width band have none.
struct Line
{
    const Points SpectrumCurves::*points = nullptr;
    const SpectrumTrace SpectrumCurves::*trace = nullptr;
    const Points SpectrumTrace::*member = nullptr;
    float halfStroke = 0.0f;

    const Points& of (const SpectrumCurves& c) const noexcept
    {
        return trace != nullptr ? c.*trace.*member : c.*points;
    }
};

const std::array<Line, 6>& lines()
{
    static const std::array<Line, 6> all { Line { nullptr, &SpectrumCurves::input, &SpectrumTrace::peak, 0.5f },
                                           Line { nullptr, &SpectrumCurves::input, &SpectrumTrace::average, 0.65f },
                                           Line { nullptr, &SpectrumCurves::wet, &SpectrumTrace::peak, 0.5f },
                                           Line { nullptr, &SpectrumCurves::wet, &SpectrumTrace::average, 0.65f },
                                           Line { &SpectrumCurves::bandTop, nullptr, nullptr, 0.0f },
                                           Line { &SpectrumCurves::bandBottom, nullptr, nullptr, 0.0f } };
    return all;
}

// A straight piece of a line of half thickness t reaches t * sqrt(1 + slope^2)
// above and below its centre line, and its edges blend one pixel row further.
void rowsOf (juce::Point<float> p, juce::Point<float> q, float half, float& top, float& bottom) noexcept
{
    const float slope = (q.y - p.y) / std::max (q.x - p.x, 1e-3f);
    const float reach = half * std::sqrt (1.0f + slope * slope) + 1.0f;
    top = std::min (p.y, q.y) - reach;
    bottom = std::max (p.y, q.y) + reach;
}

juce::Rectangle<int> box (const juce::Rectangle<int>& a, const juce::Rectangle<int>& b) { return a.getUnion (b); }

long long areaOf (const juce::Rectangle<int>& r) { return (long long)r.getWidth() * r.getHeight(); }
} // namespace

void SpectraChange::between (const SpectrumCurves& before, const SpectrumCurves& now, const GraphLayout& layout,
                             std::vector<juce::Rectangle<int>>& areas, std::vector<juce::Rectangle<int>>& shown)
{
    areas.clear();
    shown.clear();
    const int width = (int)std::ceil (layout.W);
    const int bands = std::max (1, (width + bandWidth - 1) / bandWidth);
    const float floor = 0.0f, ceiling = layout.B;

    for (std::size_t l = 0; l < lines().size(); ++l)
    {
        auto& line = spans[l];
        line.assign ((std::size_t)bands, Span {});
        const auto& a = lines()[l].of (before);
        const auto& b = lines()[l].of (now);
        const float half = lines()[l].halfStroke;
        if (a.size() != b.size())
        {
            // Another number of points (a new width): every band where either is.
            line.assign ((std::size_t)bands, Span { floor, ceiling });
            continue;
        }
        const auto mark = [&] (const Points& pts, std::size_t i) {
            float top = 0.0f, bottom = 0.0f;
            rowsOf (pts[i], pts[i + 1], half, top, bottom);
            const int first = std::clamp ((int)std::floor (pts[i].x) / bandWidth, 0, bands - 1);
            const int last = std::clamp ((int)std::ceil (pts[i + 1].x) / bandWidth, 0, bands - 1);
            for (int k = first; k <= last; ++k)
            {
                auto& s = line[(std::size_t)k];
                s.top = std::min (s.top, top);
                s.bottom = std::max (s.bottom, bottom);
            }
        };
        for (std::size_t i = 0; i + 1 < a.size(); ++i)
        {
            if (a[i] == b[i] && a[i + 1] == b[i + 1])
                continue; // the same piece draws the same pixels
            mark (a, i);
            mark (b, i);
        }
    }

    // Per band, the lines' spans joined where they overlap or nearly do.
    for (int k = 0; k < bands; ++k)
    {
        merged.clear();
        for (const auto& line : spans)
        {
            auto s = line[(std::size_t)k];
            s.top = std::max (s.top, floor);
            s.bottom = std::min (s.bottom, ceiling);
            if (! s.empty())
                merged.push_back (s);
        }
        std::sort (merged.begin(), merged.end(), [] (const Span& x, const Span& y) { return x.top < y.top; });
        const int x0 = k * bandWidth, x1 = std::min (width, x0 + bandWidth);
        for (std::size_t i = 0; i < merged.size();)
        {
            Span s = merged[i++];
            while (i < merged.size() && merged[i].top <= s.bottom + (float)rowGap)
                s.bottom = std::max (s.bottom, merged[i++].bottom);
            const auto top = (int)std::floor (s.top), end = (int)std::ceil (s.bottom);
            // The rows are whole, so spans that round into each other join.
            if (! areas.empty() && areas.back().getX() == x0 && areas.back().getBottom() >= top)
                areas.back().setBottom (std::max (areas.back().getBottom(), end));
            else
                areas.push_back (juce::Rectangle<int>::leftTopRightBottom (x0, top, x1, end));
        }
    }
    shown = areas;
    join (shown, rectangleCost);
}

void SpectraChange::join (std::vector<juce::Rectangle<int>>& areas, int cost)
{
    // Left to right: each rectangle joins the open one (reaching up to its
    // left edge) whose box saves the most, or opens one of its own. Boxes
    // that come to overlap become one.
    std::sort (areas.begin(), areas.end(), [] (const auto& a, const auto& b) {
        return a.getX() != b.getX() ? a.getX() < b.getX() : a.getY() < b.getY();
    });
    std::vector<juce::Rectangle<int>> done, open;
    for (const auto& r : areas)
    {
        // Open rectangles that end before this one starts are done.
        for (std::size_t m = 0; m < open.size();)
        {
            if (open[m].getRight() < r.getX())
            {
                done.push_back (open[m]);
                open.erase (open.begin() + (std::ptrdiff_t)m);
            }
            else
                ++m;
        }
        long long best = 0;
        std::size_t chosen = open.size();
        for (std::size_t m = 0; m < open.size(); ++m)
        {
            const long long saving = areaOf (open[m]) + areaOf (r) + cost - areaOf (box (open[m], r));
            if (saving > best || (open[m].intersects (r) && chosen == open.size()))
            {
                best = std::max (best, saving);
                chosen = m;
            }
        }
        if (chosen == open.size())
        {
            open.push_back (r);
            continue;
        }
        open[chosen] = box (open[chosen], r);
        for (std::size_t m = 0; m < open.size();)
        {
            if (m != chosen && open[chosen].intersects (open[m]))
            {
                open[chosen] = box (open[chosen], open[m]);
                open.erase (open.begin() + (std::ptrdiff_t)m);
                if (m < chosen)
                    --chosen;
                m = 0;
            }
            else
                ++m;
        }
    }
    done.insert (done.end(), open.begin(), open.end());

    // A box that grew may now reach over one that was done before it.
    for (bool joined = true; joined;)
    {
        joined = false;
        for (std::size_t i = 0; i < done.size() && ! joined; ++i)
            for (std::size_t j = i + 1; j < done.size() && ! joined; ++j)
                if (done[i].intersects (done[j]))
                {
                    done[i] = box (done[i], done[j]);
                    done.erase (done.begin() + (std::ptrdiff_t)j);
                    joined = true;
                }
    }
    areas.swap (done);
}

} // namespace reverb::ui
