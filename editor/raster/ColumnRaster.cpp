#include "editor/raster/ColumnRaster.h"

#include "editor/raster/RgbSpans.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace reverb::ui
{
namespace
{
// The antiderivative of the coverage by an edge at height u (relative to the
// row's top) of the row below it: 1 above the row, falling to 0 through it.
float antiderivative (float u) noexcept
{
    if (u <= 0.0f)
        return u;
    if (u >= 1.0f)
        return 0.5f;
    return u - 0.5f * u * u;
}

struct Extent
{
    float lo = 1e30f, hi = -1e30f;
    void add (float a, float b) noexcept
    {
        lo = std::min (lo, std::min (a, b));
        hi = std::max (hi, std::max (a, b));
    }
};
} // namespace

// Where a column's pieces run: both edges' extents and the pieces' width.
struct ColumnRaster::Reach
{
    Extent first, second;
    float width = 0.0f;
};

ColumnRaster::Reach ColumnRaster::reach() const noexcept
{
    Reach r;
    for (const auto& p : pieces)
    {
        r.first.add (p.start[0], p.end[0]);
        r.second.add (p.start[1], p.end[1]);
        r.width += p.dx;
    }
    return r;
}

namespace
{
// The share of the row [row, row + 1] below the edge from y0 to y1 across a
// column, with inverse = 1 / (y1 - y0), or 0 for a level edge.
float coverOf (float row, float y0, float y1, float inverse) noexcept
{
    const float lo = std::min (y0, y1), hi = std::max (y0, y1);
    if (row + 1.0f <= lo)
        return 0.0f; // the row lies above the edge
    if (row >= hi)
        return 1.0f;
    if (inverse == 0.0f)
        return std::clamp (row + 1.0f - 0.5f * (y0 + y1), 0.0f, 1.0f);
    // A row that the edge crosses from its top to its bottom: the part of
    // the column before the crossing, and half of the crossing itself.
    if (row >= lo && row + 1.0f <= hi)
        return (row + 0.5f - lo) * std::abs (inverse);
    return std::clamp ((antiderivative (y1 - row) - antiderivative (y0 - row)) * inverse, 0.0f, 1.0f);
}

float inverseOf (float y0, float y1) noexcept { return std::abs (y1 - y0) < 1e-3f ? 0.0f : 1.0f / (y1 - y0); }

// The integral of the part of a row below an edge, v being the row's
// bottom less the edge's height: 0 above, a square through it, linear below.
inline float belowIntegral (float v) noexcept
{
    const float c = std::clamp (v, 0.0f, 1.0f);
    return 0.5f * c * c + std::max (v - 1.0f, 0.0f);
}

// Adds weight times the share of each of the rows first .. first + rows - 1
// that lies below the edge from y0 to y1 across the piece: the integral of
// that share over the piece's width, in closed form and without branches.
void addBelow (float y0, float y1, float inverse, float weight, int first, int rows, float* out) noexcept
{
    const float bottom = (float)first + 1.0f;
    if (inverse == 0.0f)
    {
        const float y = 0.5f * (y0 + y1);
        for (int k = 0; k < rows; ++k)
            out[k] += weight * std::clamp (bottom + (float)k - y, 0.0f, 1.0f);
        return;
    }
    const float w = weight * inverse;
    for (int k = 0; k < rows; ++k)
    {
        const float v = bottom + (float)k;
        out[k] += w * (belowIntegral (v - y0) - belowIntegral (v - y1));
    }
}
} // namespace

float ColumnRaster::Piece::cover (int edge, float row) const noexcept
{
    const auto e = (std::size_t)edge;
    return coverOf (row, start[e], end[e], inverse[e]);
}

float ColumnRaster::coverBelow (float row, float y0, float y1) noexcept
{
    return coverOf (row, y0, y1, inverseOf (y0, y1));
}

ColumnRaster::ColumnRaster (juce::Image::BitmapData& target, juce::Rectangle<int> area) { retarget (target, area); }

void ColumnRaster::limitRows (const int* from, const int* to) noexcept
{
    rowFrom = from;
    rowTo = to;
}

void ColumnRaster::retarget (juce::Image::BitmapData& target, juce::Rectangle<int> area)
{
    bitmap = &target;
    rowFrom = rowTo = nullptr;
    clip = area.getIntersection ({ target.width, target.height });
    pieces.reserve (16);
    coverA.resize ((std::size_t)std::max (0, clip.getHeight()));
    for (auto* v : { &loA, &hiA, &loB, &hiB })
        v->resize ((std::size_t)std::max (0, clip.getWidth()));
}

void ColumnRaster::shade (RowColours& out, int rows, const std::function<juce::Colour (float)>& colourAt)
{
    out.resize ((std::size_t)std::max (0, rows));
    for (int r = 0; r < rows; ++r)
        out[(std::size_t)r] = colourAt ((float)r + 0.5f).getPixelARGB();
}

template <typename Ends, typename Render>
void ColumnRaster::walk (const float* xs, int count, const Ends& ends, const Render& render)
{
    pieces.clear();
    int current = clip.getX() - 1;
    const float left = (float)clip.getX(), right = (float)clip.getRight();
    // The x positions ascend: start at the last point left of the clip.
    const int start = std::max (0, (int)(std::upper_bound (xs, xs + count, left) - xs) - 1);
    for (int i = start; i + 1 < count; ++i)
    {
        const float xa = xs[i], xb = xs[i + 1];
        if (xa >= right)
            break;
        if (! (xb > xa) || xb <= left)
            continue;
        std::array<float, 2> ya {}, yb {};
        ends (i, ya, yb);
        const float from = std::max (xa, left), to = std::min (xb, right);
        for (int c = (int)std::floor (from); (float)c < to; ++c)
        {
            const float p0 = std::max (from, (float)c), p1 = std::min (to, (float)(c + 1));
            if (p1 <= p0)
                continue;
            if (c != current)
            {
                if (! pieces.empty())
                    render (current);
                pieces.clear();
                current = c;
            }
            const float t0 = (p0 - xa) / (xb - xa), t1 = (p1 - xa) / (xb - xa);
            Piece piece { p1 - p0, {}, {}, {} };
            for (std::size_t e = 0; e < 2; ++e)
            {
                piece.start[e] = ya[e] + (yb[e] - ya[e]) * t0;
                piece.end[e] = ya[e] + (yb[e] - ya[e]) * t1;
                piece.inverse[e] = inverseOf (piece.start[e], piece.end[e]);
            }
            pieces.push_back (piece);
        }
    }
    if (! pieces.empty())
        render (current);
}

void ColumnRaster::blendColumn (int x, int row, const float* cover, int rows, const RowColours& colours)
{
    auto* line = bitmap->getPixelPointer (x, row);
    for (int k = 0; k < rows; ++k, line += bitmap->lineStride)
    {
        const float c = cover[k];
        if (c <= 0.0f)
            continue;
        auto* pixel = reinterpret_cast<juce::PixelRGB*> (line);
        const auto& colour = colours[(std::size_t) (row + k)];
        if (c >= 1.0f)
            pixel->blend (colour);
        else
            pixel->blend (colour, (juce::uint32) (c * 256.0f + 0.5f));
    }
}

void ColumnRaster::blendBetween (int x, const RowColours& colours)
{
    const int from = firstRow (x), to = endRow (x);
    if (to <= from)
        return;
    const auto [top, bottom, width] = reach();
    const int first = std::max (from, (int)std::floor (top.lo));
    const int end = std::min (to, (int)std::ceil (bottom.hi));
    if (end <= first)
        return;
    // The share below the first edge less the share below the second.
    float* cover = coverA.data();
    const int rows = end - first;
    std::fill_n (cover, rows, 0.0f);
    for (const auto& p : pieces)
    {
        addBelow (p.start[0], p.end[0], p.inverse[0], p.dx, first, rows, cover);
        addBelow (p.start[1], p.end[1], p.inverse[1], -p.dx, first, rows, cover);
    }
    (void)width;
    blendColumn (x, first, cover, rows, colours);
}

void ColumnRaster::fillBetween (const float* xs, const float* upper, const float* lower, int count,
                                const RowColours& colours)
{
    const auto ends = [&] (int i, std::array<float, 2>& a, std::array<float, 2>& b) {
        a = { upper[i], lower[i] };
        b = { upper[i + 1], lower[i + 1] };
    };
    walk (xs, count, ends, [&] (int x) { blendBetween (x, colours); });
}

void ColumnRaster::fillUnderBoth (const float* xs, const float* a, const float* b, float bottom, int count,
                                  const RowColours& colourA, const RowColours& colourB, const RowColours& both)
{
    const int end = std::min (clip.getBottom(), (int)std::ceil (bottom));
    const int bottomRow = std::min (end, (int)std::floor (bottom)); // rows above it are not cut by the bottom
    // Columns the lines do not reach stay empty.
    std::fill (loA.begin(), loA.end(), end);
    std::fill (hiA.begin(), hiA.end(), end);
    std::fill (loB.begin(), loB.end(), end);
    std::fill (hiB.begin(), hiB.end(), end);

    // Column by column, the rows that a line crosses and the bottom row; the
    // rows that each area covers wholly or not at all are left for the pass
    // along the rows.
    const auto ends = [&] (int i, std::array<float, 2>& s, std::array<float, 2>& e) {
        s = { a[i], b[i] };
        e = { a[i + 1], b[i + 1] };
    };
    const auto render = [&] (int x) {
        const auto [ea, eb, width] = reach();
        const auto column = (std::size_t) (x - clip.getX());
        const auto rowIn = [&] (float y) { return std::clamp ((int)y, clip.getY(), end); };
        // A column that is not whole is done here from top to bottom.
        const bool whole = width > 0.999f;
        const int la = rowIn (std::floor (ea.lo)), ha = whole ? rowIn (std::ceil (ea.hi)) : end;
        const int lb = rowIn (std::floor (eb.lo)), hb = whole ? rowIn (std::ceil (eb.hi)) : end;
        loA[column] = la;
        hiA[column] = ha;
        loB[column] = lb;
        hiB[column] = hb;

        const auto under = [&] (int r, int edge, int lo, int hi) {
            if (r >= hi && whole)
                return width;
            if (r < lo)
                return 0.0f;
            float c = 0.0f;
            for (const auto& p : pieces)
                c += p.dx * p.cover (edge, (float)r);
            return c;
        };
        const auto blendRow = [&] (int r) {
            const float row = (float)r;
            const float cut = row + 1.0f <= bottom ? 1.0f : std::max (0.0f, bottom - row);
            const float ca = under (r, 0, la, ha) * cut, cb = under (r, 1, lb, hb) * cut;
            auto* pixel = reinterpret_cast<juce::PixelRGB*> (bitmap->getPixelPointer (x, r));
            const auto k = (std::size_t)r;
            if (ca > 0.0f)
                ca >= 1.0f ? pixel->blend (colourA[k]) : pixel->blend (colourA[k], (juce::uint32) (ca * 256.0f + 0.5f));
            if (cb > 0.0f)
                cb >= 1.0f ? pixel->blend (colourB[k]) : pixel->blend (colourB[k], (juce::uint32) (cb * 256.0f + 0.5f));
        };
        const int from = firstRow (x), to = std::min (end, endRow (x));
        const int stop = std::min ({ bottomRow, std::max (ha, hb), to });
        for (int r = std::max (from, std::min (la, lb)); r < stop; ++r)
            if ((r >= la && r < ha) || (r >= lb && r < hb))
                blendRow (r);
        for (int r = std::max ({ bottomRow, std::min (la, lb), from }); r < to; ++r)
            blendRow (r);
        if (rowFrom == nullptr)
            return;
        // Only a few rows of each column: what the pass along the rows does
        // for whole clips, here for the column's own rows.
        auto* pixel = bitmap->getPixelPointer (x, from);
        for (int r = from; r < std::min (bottomRow, to); ++r, pixel += bitmap->lineStride)
        {
            const bool inA = r >= ha, inB = r >= hb;
            if ((r >= la && ! inA) || (r >= lb && ! inB))
                continue; // a line's row, done above
            auto* p = reinterpret_cast<juce::PixelRGB*> (pixel);
            const auto k = (std::size_t)r;
            if (inA && inB)
                p->blend (both[k]);
            else if (inA)
                p->blend (colourA[k]);
            else if (inB)
                p->blend (colourB[k]);
        }
    };
    walk (xs, count, ends, render);
    if (rowFrom != nullptr)
        return;

    // Along the rows, in runs of pixels that the same areas cover wholly:
    // 1 a, 2 b, 3 both, 0 neither or a line's row (done above).
    const int columns = clip.getWidth();
    kinds.resize ((std::size_t)columns);
    const int* __restrict la = loA.data();
    const int* __restrict ha = hiA.data();
    const int* __restrict lb = loB.data();
    const int* __restrict hb = hiB.data();
    juce::uint8* __restrict kind = kinds.data();
    // From the row where both lines have passed every column of a block on,
    // the block is covered by both, where all its columns may be drawn.
    constexpr int block = 64;
    const int blocks = (columns + block - 1) / block;
    blockBoth.assign ((std::size_t)blocks, 0);
    blockFrom.assign ((std::size_t)blocks, clip.getY());
    blockTo.assign ((std::size_t)blocks, clip.getBottom());
    int rowsFrom = clip.getBottom(), rowsTo = clip.getY();
    for (int c = 0; c < columns; ++c)
    {
        const auto n = (std::size_t) (c / block);
        blockBoth[n] = std::max (blockBoth[n], std::max (ha[c], hb[c]));
        const int x = clip.getX() + c, from = firstRow (x), to = endRow (x);
        blockFrom[n] = std::max (blockFrom[n], from);
        blockTo[n] = std::min (blockTo[n], to);
        if (to > from)
        {
            rowsFrom = std::min (rowsFrom, from);
            rowsTo = std::max (rowsTo, to);
        }
    }
    for (int r = rowsFrom; r < std::min (bottomRow, rowsTo); ++r)
    {
        for (int n = 0; n < blocks; ++n)
        {
            const int from = n * block, to = std::min (columns, from + block);
            const auto at = (std::size_t)n;
            if (r >= blockBoth[at] && r >= blockFrom[at] && r < blockTo[at])
            {
                std::memset (kind + from, 3, (std::size_t) (to - from));
                continue;
            }
            for (int c = from; c < to; ++c)
            {
                const int inA = r >= ha[c], inB = r >= hb[c];
                const int crossed = (r >= la[c] && ! inA) | (r >= lb[c] && ! inB);
                const int x = clip.getX() + c;
                const int outside = rowFrom != nullptr && (r < firstRow (x) || r >= endRow (x)) ? 1 : 0;
                kind[c] = (juce::uint8) ((inA | (inB << 1)) & (crossed - 1) & (outside - 1));
            }
        }
        auto* row = bitmap->getPixelPointer (clip.getX(), r);
        const auto k = (std::size_t)r;
        for (int c = 0; c < columns;)
        {
            const int which = kind[c], start = c;
            // Long runs are the rule: step over them eight pixels at a time.
            const std::uint64_t eight = 0x0101010101010101ull * (std::uint64_t)which;
            for (std::uint64_t next = 0; c + 8 <= columns; c += 8)
            {
                std::memcpy (&next, kind + c, 8);
                if (next != eight)
                    break;
            }
            while (c < columns && kind[c] == which)
                ++c;
            if (which != 0)
                rgb::blendSolid (row + start * 3, c - start,
                                 which == 3   ? both[k]
                                 : which == 1 ? colourA[k]
                                              : colourB[k]);
        }
    }
}

void ColumnRaster::stroke (const float* xs, const float* ys, int count, float thickness, const RowColours& colours)
{
    // A straight piece of width w covers w * sqrt(1 + slope^2) vertically.
    const auto ends = [&] (int i, std::array<float, 2>& a, std::array<float, 2>& b) {
        const float slope = (ys[i + 1] - ys[i]) / (xs[i + 1] - xs[i]);
        const float half = 0.5f * thickness * std::sqrt (1.0f + slope * slope);
        a = { ys[i] - half, ys[i] + half };
        b = { ys[i + 1] - half, ys[i + 1] + half };
    };
    walk (xs, count, ends, [&] (int x) { blendBetween (x, colours); });
}

} // namespace reverb::ui
