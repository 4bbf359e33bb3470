#include "editor/graph/SpectraChange.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
// A line without thickness reaches exactly that row whenever the square of
// its slope is finite. Both are worked out and one chosen, without a
// branch: the pieces of a line run through this several at once.
inline void rowsOf (juce::Point<float> p, juce::Point<float> q, float half, float& top, float& bottom) noexcept
{
    const float dy = q.y - p.y, dx = q.x - p.x;
    const float slope = dy / std::max (dx, 1e-3f);
    const float sloped = half * std::sqrt (1.0f + slope * slope) + 1.0f;
    const bool exact = half == 0.0f && std::abs (dy) < 1e15f && dx == dx;
    const float reach = exact ? 1.0f : sloped;
    top = std::min (p.y, q.y) - reach;
    bottom = std::max (p.y, q.y) + reach;
}

// The band that floor(x) or ceil(x) lies in, without the library's calls:
// x is held to a little beyond the graph first, which leaves the band the
// same and the conversion in range.
struct BandIndex
{
    int last;
    float limit;

    int below (float x) const noexcept
    {
        const float held = std::clamp (x, -8.0f, limit);
        const int t = (int)held;
        return std::clamp ((t - ((float)t > held ? 1 : 0)) / SpectraChange::bandWidth, 0, last);
    }
    int above (float x) const noexcept
    {
        const float held = std::clamp (x, -8.0f, limit);
        const int t = (int)held;
        return std::clamp ((t + ((float)t < held ? 1 : 0)) / SpectraChange::bandWidth, 0, last);
    }
};

// A band's span ends as the least top and the greatest bottom of the pieces
// that reach it, in whatever order they come (a span is never NaN, and a NaN
// piece leaves it as it is).
template <typename Span>
inline void take (Span& s, const Span& piece) noexcept
{
    s.top = std::min (s.top, piece.top);
    s.bottom = std::max (s.bottom, piece.bottom);
}
} // namespace

void SpectraChange::sweep (const Points& a, const Points& b, float half, int width, std::vector<Span>& line, Kept& kept)
{
    const std::size_t n = a.size();
    // Rows kept from points with the same bits are those of these points.
    const bool keptHolds =
        kept.points.size() == n && (n == 0 || std::memcmp (kept.points.data(), a.data(), n * sizeof (a[0])) == 0);

    // The rows of every piece now, and before: those kept from the last
    // change when it ended at these points.
    rowsOfPieces (b, half, kept.fresh);
    if (! keptHolds)
        rowsOfPieces (a, half, kept.rows);
    const bool across = joinMoved (a, b, kept); // the points now at the same places across as before
    if (across)
    {
        if (! (keptHolds && kept.bandsWidth == width))
            placePieces (a, width, (int)line.size(), kept);
        gatherBands (kept, line);
    }
    else
        sweepAcross (a, b, width, line, kept);
    kept.bandsWidth = across ? width : -1;
    // The rows of the pieces now are those of the pieces before at the next
    // change, which mostly starts from these points.
    kept.points = b;
    std::swap (kept.rows, kept.fresh);
}

void SpectraChange::placePieces (const Points& a, int width, int bands, Kept& kept)
{
    const BandIndex band { bands - 1, (float)width + 8.0f };
    const std::size_t pieces = a.empty() ? 0 : a.size() - 1;
    // A piece reaches the bands from that of floor(x) of its start to that
    // of ceil(x) of its end, and at least the last of these.
    kept.first.resize (pieces);
    kept.last.resize (pieces);
    kept.ordered = true;
    for (std::size_t i = 0; i < pieces; ++i)
    {
        const int last = band.above (a[i + 1].x);
        kept.first[i] = std::min (band.below (a[i].x), last);
        kept.last[i] = last;
        if (i > 0 && (kept.first[i] < kept.first[i - 1] || last < kept.last[i - 1]))
            kept.ordered = false;
    }
    if (! kept.ordered)
        return;
    // With both in order, the pieces that reach a band are those from the
    // first whose last band is not before it to the last whose first band is
    // not after it.
    kept.from.resize ((std::size_t)bands);
    kept.to.resize ((std::size_t)bands);
    std::size_t from = 0, to = 0;
    for (int k = 0; k < bands; ++k)
    {
        while (from < pieces && kept.last[from] < k)
            ++from;
        while (to < pieces && kept.first[to] <= k)
            ++to;
        kept.from[(std::size_t)k] = (int)from;
        kept.to[(std::size_t)k] = (int)to;
    }
}

bool SpectraChange::joinMoved (const Points& a, const Points& b, Kept& kept)
{
    // A piece that did not move draws the same pixels: its rows are none.
    // No branch, and pointers that what is written cannot change: the
    // compiler takes several pieces at once.
    const std::size_t pieces = kept.fresh.size();
    kept.joined.resize (pieces);
    const auto* const p = a.data();
    const auto* const q = b.data();
    const auto* const before = kept.rows.data();
    const auto* const now = kept.fresh.data();
    auto* const out = kept.joined.data();
    int movedAcross = a.empty() ? 0 : ! (p[0].x == q[0].x);
    for (std::size_t i = 0; i < pieces; ++i)
    {
        const bool acrossNext = p[i + 1].x == q[i + 1].x;
        const bool still = (p[i].x == q[i].x) & (p[i].y == q[i].y) & acrossNext & (p[i + 1].y == q[i + 1].y);
        movedAcross |= ! acrossNext;
        // NaN rows leave the others as they are.
        const float top = std::min (std::min (Span {}.top, before[i].top), now[i].top);
        const float bottom = std::max (std::max (Span {}.bottom, before[i].bottom), now[i].bottom);
        out[i].top = still ? Span {}.top : top;
        out[i].bottom = still ? Span {}.bottom : bottom;
    }
    return movedAcross == 0;
}

void SpectraChange::gatherBands (const Kept& kept, std::vector<Span>& line)
{
    const auto* const joined = kept.joined.data();
    if (! kept.ordered)
    {
        for (std::size_t i = 0; i < kept.joined.size(); ++i)
            for (int k = kept.first[i]; k <= kept.last[i]; ++k)
                take (line[(std::size_t)k], joined[i]);
        return;
    }
    for (std::size_t k = 0; k < line.size(); ++k)
    {
        Span s;
        for (int i = kept.from[k]; i < kept.to[k]; ++i)
            take (s, joined[i]);
        line[k] = s;
    }
}

void SpectraChange::sweepAcross (const Points& a, const Points& b, int width, std::vector<Span>& line, const Kept& kept)
{
    const BandIndex band { (int)line.size() - 1, (float)width + 8.0f };
    for (std::size_t i = 0; i + 1 < a.size(); ++i)
    {
        if (a[i] == b[i] && a[i + 1] == b[i + 1])
            continue; // the same piece draws the same pixels
        for (int k = band.below (a[i].x); k <= band.above (a[i + 1].x); ++k)
            take (line[(std::size_t)k], kept.rows[i]);
        for (int k = band.below (b[i].x); k <= band.above (b[i + 1].x); ++k)
            take (line[(std::size_t)k], kept.fresh[i]);
    }
}

void SpectraChange::rowsOfPieces (const Points& points, float half, std::vector<Span>& rows)
{
    const std::size_t pieces = points.empty() ? 0 : points.size() - 1;
    rows.resize (pieces);
    const auto* const p = points.data();
    auto* const out = rows.data();
    if (half == 0.0f && rowsOfEdges (p, pieces, out))
        return;
    for (std::size_t i = 0; i < pieces; ++i)
        rowsOf (p[i], p[i + 1], half, out[i].top, out[i].bottom);
}

bool SpectraChange::rowsOfEdges (const juce::Point<float>* p, std::size_t pieces, Span* out) noexcept
{
    // Whether every piece reached exactly one row beyond it, as rowsOf works
    // out for a line without thickness: its slope then need not be.
    int inexact = 0;
    for (std::size_t i = 0; i < pieces; ++i)
    {
        const float dy = p[i + 1].y - p[i].y, dx = p[i + 1].x - p[i].x;
        inexact |= ! ((std::abs (dy) < 1e15f) & (dx == dx));
        out[i].top = std::min (p[i].y, p[i + 1].y) - 1.0f;
        out[i].bottom = std::max (p[i].y, p[i + 1].y) + 1.0f;
    }
    return inexact == 0;
}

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
            kept[l].points.clear();
            kept[l].bandsWidth = -1;
            continue;
        }
        sweep (a, b, half, width, line, kept[l]);
    }

    // Per band, the lines' spans joined where they overlap or nearly do.
    std::array<Span, lineCount> merged;
    for (int k = 0; k < bands; ++k)
    {
        // Ordered by their tops as they come: spans with the same top join
        // whatever their order.
        std::size_t count = 0;
        for (const auto& line : spans)
        {
            const auto& span = line[(std::size_t)k];
            const float top = std::max (span.top, floor), bottom = std::min (span.bottom, ceiling);
            if (bottom < top)
                continue;
            std::size_t at = count++;
            for (; at > 0 && top < merged[at - 1].top; --at)
                merged[at] = merged[at - 1];
            merged[at].top = top;
            merged[at].bottom = bottom;
        }
        const int x0 = k * bandWidth, x1 = std::min (width, x0 + bandWidth);
        for (std::size_t i = 0; i < count;)
        {
            Span s = merged[i++];
            while (i < count && merged[i].top <= s.bottom + (float)rowGap)
                s.bottom = std::max (s.bottom, merged[i++].bottom);
            // Both lie within the graph here: the conversion is the floor of
            // the top, and one more makes the ceiling of the bottom.
            const auto top = (int)s.top, bottomFloor = (int)s.bottom;
            const auto end = bottomFloor + ((float)bottomFloor < s.bottom ? 1 : 0);
            // The rows are whole, so spans that round into each other join.
            if (! areas.empty() && areas.back().getX() == x0 && areas.back().getBottom() >= top)
                areas.back().setBottom (std::max (areas.back().getBottom(), end));
            else
                areas.push_back (juce::Rectangle<int>::leftTopRightBottom (x0, top, x1, end));
        }
    }
    cover (areas, width, (int)std::ceil (ceiling) + 1, shown);
}

namespace
{
// The widest run of cells a rectangle is made of: wider ones save little
// and cost the choice time.
constexpr int maxCells = 24;

// Calls f (top, bottom) for each run of set bits, top to bottom; a run
// that reaches the last word ends there.
template <typename F>
inline void forEachRun (const std::uint64_t* bits, int words, F&& f) noexcept
{
    int top = -1;
    for (int w = 0; w < words; ++w)
    {
        const std::uint64_t v = bits[w];
        if (v == (top < 0 ? std::uint64_t { 0 } : ~std::uint64_t { 0 }))
            continue; // no run starts or ends in this word
        for (int at = 0; at < 64;)
        {
            const std::uint64_t rest = (top < 0 ? v : ~v) >> at;
            if (rest == 0)
                break;
            at += __builtin_ctzll (rest);
            if (top < 0)
                top = w * 64 + at;
            else
            {
                f (top, w * 64 + at);
                top = -1;
            }
        }
    }
    if (top >= 0)
        f (top, words * 64);
}

// Sets the bits of rows [from, to).
inline void setRows (std::uint64_t* bits, int from, int to) noexcept
{
    while (from < to)
    {
        const int word = from / 64, bit = from % 64;
        const int count = std::min (64 - bit, to - from);
        const std::uint64_t ones = count == 64 ? ~std::uint64_t { 0 } : (std::uint64_t { 1 } << count) - 1;
        bits[word] |= ones << bit;
        from += count;
    }
}
} // namespace

SpectraChange::Slab SpectraChange::slabCost (int width) const noexcept
{
    // A gap joins the rows around it when its pixels cost less than a rectangle.
    const int joinable = rectangleCost / std::max (1, width);
    long long held = 0, gaps = 0, count = 0;
    int end = -1;
    forEachRun (slab.data(), words, [&] (int top, int bottom) {
        if (end < 0 || top - end > joinable)
            ++count;
        else
            gaps += top - end;
        held += bottom - top;
        end = bottom;
    });
    return { (held + gaps) * width + count * rectangleCost, held };
}

void SpectraChange::slabRects (int x0, int x1, std::vector<juce::Rectangle<int>>& out) const
{
    const int joinable = rectangleCost / std::max (1, x1 - x0);
    int end = -1;
    forEachRun (slab.data(), words, [&] (int top, int bottom) {
        if (end >= 0 && top - end <= joinable)
            out.back().setBottom (bottom);
        else
            out.push_back (juce::Rectangle<int>::leftTopRightBottom (x0, top, x1, bottom));
        end = bottom;
    });
}

void SpectraChange::chooseLastRun (int j, int width)
{
    auto* const bits = slab.data();
    std::fill_n (bits, words, std::uint64_t { 0 });
    long long& least = best[(std::size_t)j];
    least = -1;
    const int first = std::max (0, j - maxCells);
    // A wider run holds all the rows of a narrower one, and every one of
    // them across more pixels: what the last slab worked out cost, and the
    // rows it held, bound what every wider one costs.
    Slab known { 0, 0 };
    int knownWidth = 0;
    for (int i = j - 1; i >= first; --i)
    {
        const auto* const cell = cellRows.data() + (std::size_t)i * (std::size_t)words;
        for (int w = 0; w < words; ++w)
            bits[w] |= cell[w];
        const int pixels = cellX (j, width) - cellX (i, width);
        const long long atLeast = known.cost + (long long)(pixels - knownWidth) * known.rows;
        if (least >= 0 && best[(std::size_t)i] + atLeast >= least)
        {
            if (best[(std::size_t)first] + atLeast >= least)
                break; // no wider run can do better either
            continue;
        }
        known = slabCost (pixels);
        knownWidth = pixels;
        const long long cost = best[(std::size_t)i] + known.cost;
        if (least < 0 || cost < least)
        {
            least = cost;
            start[(std::size_t)j] = i;
        }
    }
}

void SpectraChange::cover (const std::vector<juce::Rectangle<int>>& areas, int width, int rows,
                           std::vector<juce::Rectangle<int>>& shown)
{
    shown.clear();
    const int cells = std::max (1, (width + cellWidth - 1) / cellWidth);
    words = (rows + 63) / 64;
    cellRows.assign ((std::size_t) (cells * words), 0);
    for (const auto& r : areas)
    {
        if (r.isEmpty())
            continue;
        auto* bits = cellRows.data() + (std::size_t) (std::clamp (r.getX() / cellWidth, 0, cells - 1) * words);
        setRows (bits, std::max (0, r.getY()), std::min (rows, r.getBottom()));
    }

    // best[j]: the least cost of showing cells [0, j); start[j]: where its last run of cells starts.
    best.assign ((std::size_t)cells + 1, 0);
    start.assign ((std::size_t)cells + 1, 0);
    slab.resize ((std::size_t)words);
    for (int j = 1; j <= cells; ++j)
        chooseLastRun (j, width);
    for (int j = cells; j > 0;)
    {
        const int i = start[(std::size_t)j];
        slab.assign ((std::size_t)words, 0);
        for (int c = i; c < j; ++c)
            for (int w = 0; w < words; ++w)
                slab[(std::size_t)w] |= cellRows[(std::size_t) (c * words + w)];
        slabRects (cellX (i, width), cellX (j, width), shown);
        j = i;
    }
}

} // namespace reverb::ui
