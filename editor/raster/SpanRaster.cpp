#include "editor/raster/SpanRaster.h"

#include <algorithm>
#include <cmath>

namespace reverb::ui
{
namespace
{
// Floor and ceiling of the picture's coordinates: without SSE4.1 the library's
// own cost several instructions each, and they run once per piece and edge.
inline int floorInt (float v) noexcept
{
    const int i = (int)v;
    return i - (int)((float)i > v);
}
inline int ceilInt (float v) noexcept
{
    const int i = (int)v;
    return i + (int)((float)i < v);
}

float inverseOf (float y0, float y1) noexcept { return std::abs (y1 - y0) < 1e-3f ? 0.0f : 1.0f / (y1 - y0); }

// The integral of the part of a row below an edge, v being the row's bottom
// less the edge's height: 0 above, a square through it, linear below.
inline float belowIntegral (float v) noexcept
{
    const float c = std::clamp (v, 0.0f, 1.0f);
    return 0.5f * c * c + std::max (v - 1.0f, 0.0f);
}

juce::PixelRGB* pixelAt (juce::Image::BitmapData& pixels, int x, int y) noexcept
{
    return reinterpret_cast<juce::PixelRGB*> (pixels.getPixelPointer (x, y));
}

inline void blend (juce::PixelRGB* pixel, const juce::PixelARGB& colour, float cover) noexcept
{
    if (cover <= 0.0f)
        return;
    if (cover >= 1.0f)
        pixel->blend (colour);
    else
        pixel->blend (colour, (juce::uint32) (cover * 256.0f + 0.5f));
}
} // namespace

void SpanRaster::cut (const Lines& lines, float peakThickness, float averageThickness, int x0, int x1)
{
    pieces.clear();
    left = x0;
    right = std::max (x0, x1);
    bandDrawn = lines.band;
    const float thickness[] = { peakThickness, averageThickness, peakThickness, averageThickness, 0.0f, 0.0f };
    for (std::size_t l = 0; l < (std::size_t)lineCount; ++l)
        cutLine (l, lines.xs, lines.ys[l], lines.count, thickness[l], left, right);
}

void SpanRaster::cutLine (std::size_t line, const float* xs, const float* ys, int count, float thickness, int x0,
                          int x1)
{
    auto& out = columns[line];
    out.assign ((std::size_t)(x1 - x0), Column {});
    if (ys == nullptr || count < 2)
        return;
    const float from = (float)x0, to = (float)x1;
    const int start = std::max (0, (int)(std::upper_bound (xs, xs + count, from) - xs) - 1);
    for (int i = start; i + 1 < count; ++i)
    {
        const float xa = xs[i], xb = xs[i + 1];
        if (xa >= to)
            break;
        if (! (xb > xa) || xb <= from)
            continue;
        const float ya = ys[i], yb = ys[i + 1];
        // A straight piece of width w covers w * sqrt(1 + slope^2) vertically.
        const float slope = (yb - ya) / (xb - xa);
        const float half = 0.5f * thickness * std::sqrt (1.0f + slope * slope);
        const float s0 = std::max (xa, from), s1 = std::min (xb, to);
        for (int c = floorInt (s0); (float)c < s1; ++c)
        {
            const float p0 = std::max (s0, (float)c), p1 = std::min (s1, (float)(c + 1));
            if (p1 <= p0)
                continue;
            const float y0 = ya + slope * (p0 - xa), y1 = ya + slope * (p1 - xa);
            auto& column = out[(std::size_t)(c - x0)];
            if (column.count == 0)
                column.first = (int)pieces.size();
            pieces.push_back ({ p1 - p0, y0, y1, inverseOf (y0, y1), half });
            ++column.count;
            column.lineTop = std::min ({ column.lineTop, y0, y1 });
            column.lineBottom = std::max ({ column.lineBottom, y0, y1 });
            column.top = std::min (column.top, std::min (y0, y1) - half);
            column.bottom = std::max (column.bottom, std::max (y0, y1) + half);
            column.width += p1 - p0;
        }
    }
}

float SpanRaster::below (const Column& column, float shift, float row) const noexcept
{
    float share = 0.0f;
    const float bottom = row + 1.0f;
    for (int k = 0; k < column.count; ++k)
    {
        const auto& p = pieces[(std::size_t)(column.first + k)];
        const float y0 = p.y0 + shift * p.half, y1 = p.y1 + shift * p.half;
        share += p.dx * (p.inverse == 0.0f ? std::clamp (bottom - 0.5f * (y0 + y1), 0.0f, 1.0f)
                                           : (belowIntegral (bottom - y0) - belowIntegral (bottom - y1)) * p.inverse);
    }
    return share;
}

namespace
{
// Adds w times the share of each row from `first` below the edge from e0 to
// e1 (inverse = 1 / (e1 - e0), 0 for a level edge) into out[0 .. tailEnd):
// none above the edge, the integral through it, w below it.
inline void addEdgeRows (float e0, float e1, float inverse, float w, float first, int rows, int tailEnd,
                         float* out) noexcept
{
    // Rows wholly above the edge have none of it below, rows wholly below all.
    const int top = std::clamp (floorInt (std::min (e0, e1) - first), 0, rows);
    const int bottom = std::clamp (ceilInt (std::max (e0, e1) - first), top, rows);
    // Branch-free, so that the compiler blends several rows at once.
    if (inverse == 0.0f)
    {
        const float y = 0.5f * (e0 + e1) - first - 1.0f;
        for (int r = top; r < bottom; ++r)
            out[r] += w * std::min (std::max ((float)r - y, 0.0f), 1.0f);
    }
    else
    {
        const float a0 = first + 1.0f - e0, a1 = first + 1.0f - e1, wi = w * inverse;
        for (int r = top; r < bottom; ++r)
        {
            const float u = a0 + (float)r, v = a1 + (float)r;
            const float cu = std::min (std::max (u, 0.0f), 1.0f), cv = std::min (std::max (v, 0.0f), 1.0f);
            const float gu = 0.5f * cu * cu + std::max (u - 1.0f, 0.0f);
            const float gv = 0.5f * cv * cv + std::max (v - 1.0f, 0.0f);
            out[r] += wi * (gu - gv);
        }
    }
    for (int r = bottom; r < tailEnd; ++r)
        out[r] += w;
}
} // namespace

void SpanRaster::addEdge (const Column& column, float shift, float sign, int from, int rows, float* out) const noexcept
{
    const float first = (float)from;
    for (int k = 0; k < column.count; ++k)
    {
        const auto& p = pieces[(std::size_t)(column.first + k)];
        addEdgeRows (p.y0 + shift * p.half, p.y1 + shift * p.half, p.inverse, sign * p.dx, first, rows, rows, out);
    }
}

void SpanRaster::addStroke (const Column& column, int from, int rows, float* out) const noexcept
{
    // Below a piece's lower edge its upper edge's share and the lower one's
    // cancel: the upper edge's rows end where the lower edge's end.
    const float first = (float)from;
    for (int k = 0; k < column.count; ++k)
    {
        const auto& p = pieces[(std::size_t)(column.first + k)];
        const float b0 = p.y0 + p.half, b1 = p.y1 + p.half;
        if (p.inverse == 0.0f)
        {
            const int lowerEnd = std::clamp (ceilInt (std::max (b0, b1) - first), 0, rows);
            addEdgeRows (p.y0 - p.half, p.y1 - p.half, p.inverse, p.dx, first, rows, lowerEnd, out);
            addEdgeRows (b0, b1, p.inverse, -p.dx, first, rows, 0, out);
            continue;
        }
        // A sloped piece: both edges' integrals in one loop over the rows
        // from the upper edge's top to the lower edge's bottom (the integral
        // is linear below an edge, so it also gives the rows between them).
        const int top = std::clamp (floorInt (std::min (p.y0, p.y1) - p.half - first), 0, rows);
        const int bottom = std::clamp (ceilInt (std::max (b0, b1) - first), top, rows);
        const float u0 = first + 1.0f - (p.y0 - p.half), u1 = first + 1.0f - (p.y1 - p.half);
        const float l0 = first + 1.0f - b0, l1 = first + 1.0f - b1, wi = p.dx * p.inverse;
        const auto g = [] (float v) {
            const float c = std::min (std::max (v, 0.0f), 1.0f);
            return 0.5f * c * c + std::max (v - 1.0f, 0.0f);
        };
        for (int r = top; r < bottom; ++r)
        {
            const float f = (float)r;
            out[r] += wi * ((g (u0 + f) - g (u1 + f)) - (g (l0 + f) - g (l1 + f)));
        }
    }
}

void SpanRaster::fill (juce::Image::BitmapData& pixels, int x, int from, int rows,
                       const ColumnRaster::RowColours& colours) const
{
    auto* line = pixels.getPixelPointer (x, from);
    const auto* colour = colours.data() + from;
    const float* share = cover.data();
    for (int r = 0; r < rows; ++r, line += pixels.lineStride)
        blend (reinterpret_cast<juce::PixelRGB*> (line), colour[r], share[r]);
}

void SpanRaster::stroke (juce::Image::BitmapData& pixels, int line, int x, int a, int b,
                         const ColumnRaster::RowColours& colours) const
{
    const auto& column = at (line, x);
    if (column.count == 0)
        return;
    const int from = std::max (a, floorInt (column.top)), to = std::min (b, ceilInt (column.bottom));
    if (to <= from)
        return;
    const int rows = to - from;
    std::fill_n (cover.begin(), rows, 0.0f);
    addStroke (column, from, rows, cover.data());
    fill (pixels, x, from, rows, colours);
}

void SpanRaster::washes (juce::Image::BitmapData& pixels, int x, int a, int b, const Shades& shades,
                         float bottom) const
{
    const auto& ca = at (inputAverage, x);
    const auto& cb = at (wetAverage, x);
    const int end = ceilInt (bottom), bottomRow = std::min (end, floorInt (bottom));
    // As ColumnRaster::fillUnderBoth: the rows a line crosses and those the
    // bottom cuts get both washes one after the other, the rows below both
    // lines the two composed in one blend.
    const auto rowIn = [end] (int y) { return std::clamp (y, 0, end); };
    const bool wholeA = ca.width > 0.999f, wholeB = cb.width > 0.999f;
    const int la = ca.count > 0 ? rowIn (floorInt (ca.lineTop)) : end;
    const int ha = ca.count > 0 && wholeA ? rowIn (ceilInt (ca.lineBottom)) : end;
    const int lb = cb.count > 0 ? rowIn (floorInt (cb.lineTop)) : end;
    const int hb = cb.count > 0 && wholeB ? rowIn (ceilInt (cb.lineBottom)) : end;
    const auto under = [this] (const Column& c, bool whole, int r, int lo, int hi) {
        if (r >= hi && whole)
            return c.width;
        if (r < lo)
            return 0.0f;
        return below (c, 0.0f, (float)r);
    };
    for (int r = std::max (a, 0); r < std::min (b, end); ++r)
    {
        const auto k = (std::size_t)r;
        auto* pixel = pixelAt (pixels, x, r);
        const bool inA = r >= ha, inB = r >= hb;
        const bool crossed = (r >= la && ! inA) || (r >= lb && ! inB) || r >= bottomRow;
        if (! crossed)
        {
            if (inA && inB)
                pixel->blend ((*shades.bothWashes)[k]);
            else if (inA)
                pixel->blend ((*shades.inputWash)[k]);
            else if (inB)
                pixel->blend ((*shades.wetWash)[k]);
            continue;
        }
        const float row = (float)r;
        const float cut = row + 1.0f <= bottom ? 1.0f : std::max (0.0f, bottom - row);
        blend (pixel, (*shades.inputWash)[k], ca.count > 0 ? under (ca, wholeA, r, la, ha) * cut : 0.0f);
        blend (pixel, (*shades.wetWash)[k], cb.count > 0 ? under (cb, wholeB, r, lb, hb) * cut : 0.0f);
    }
}

void SpanRaster::band (juce::Image::BitmapData& pixels, int x, int a, int b,
                       const ColumnRaster::RowColours& colours) const
{
    const auto& top = at (bandTop, x);
    const auto& under = at (bandBottom, x);
    if (top.count == 0 || under.count == 0)
        return;
    const int from = std::max (a, floorInt (std::min (top.lineTop, under.lineTop)));
    const int to = std::min (b, ceilInt (std::max (top.lineBottom, under.lineBottom)));
    if (to <= from)
        return;
    const int rows = to - from;
    std::fill_n (cover.begin(), rows, 0.0f);
    addEdge (top, 0.0f, 1.0f, from, rows, cover.data());
    addEdge (under, 0.0f, -1.0f, from, rows, cover.data());
    fill (pixels, x, from, rows, colours);
}

void SpanRaster::paint (juce::Image::BitmapData& pixels, const ColumnSpans::Layer& spans, const Shades& shades,
                        float bottom, int bottomRow)
{
    if (cover.size() < (std::size_t)pixels.height)
        cover.resize ((std::size_t)pixels.height);
    const auto area = spans.bounds.getIntersection ({ left, 0, right - left, std::min (bottomRow, pixels.height) });
    for (int x = area.getX(); x < area.getRight(); ++x)
    {
        const int a = std::max (spans.from[(std::size_t)x], 0);
        const int b = std::min (spans.to[(std::size_t)x], area.getBottom());
        if (b <= a)
            continue;
        // The input's lines go first, so that the reverb's wash covers them
        // where the reverb is the louder.
        stroke (pixels, inputPeak, x, a, b, *shades.inputPeak);
        stroke (pixels, inputAverage, x, a, b, *shades.inputAverage);
        washes (pixels, x, a, b, shades, bottom);
        stroke (pixels, wetPeak, x, a, b, *shades.wetPeak);
        stroke (pixels, wetAverage, x, a, b, *shades.wetAverage);
        if (bandDrawn)
            band (pixels, x, a, b, *shades.band);
    }
}
} // namespace reverb::ui
