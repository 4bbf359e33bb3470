#include "editor/raster/SpanRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Clears the rows [from, to) eight at a time, up to seven rows past `to`
// (the buffers have room): a stroke's few rows cost less so than a call to
// memset, which is what a plain loop becomes.
inline void clearRows (float* __restrict out, int from, int to) noexcept
{
    for (int r0 = from; r0 < to; r0 += 8)
        for (int r = r0; r < r0 + 8; ++r)
            out[r] = 0.0f;
}

float inverseOf (float y0, float y1) noexcept { return std::abs (y1 - y0) < 1e-3f ? 0.0f : 1.0f / (y1 - y0); }

// The integral of the part of a row below an edge, v being the row's bottom
// less the edge's height: 0 above, a square through it, linear below.
inline float belowIntegral (float v) noexcept
{
    const float c = std::clamp (v, 0.0f, 1.0f);
    return 0.5f * c * c + std::max (v - 1.0f, 0.0f);
}

#if defined(__SSE2__)
// The row loops below run four rows at a time: a stroke or an edge crosses
// a few rows, too few for the compiler's own vector loops, which leave them
// to their scalar remainder. Each lane does the scalar loop's operations in
// its order; lanes past a loop's end add nothing (+0, and the buffers have
// room past their rows).
inline __m128 splat (float v) noexcept { return _mm_set1_ps (v); }

struct FourRows
{
    __m128 f; // the rows, as floats
    int r, end;

    FourRows (int from, int to) noexcept
        : f (_mm_add_ps (splat ((float)from), _mm_setr_ps (0.0f, 1.0f, 2.0f, 3.0f))), r (from), end (to)
    {}
    bool more() const noexcept { return r < end; }
    void next() noexcept
    {
        r += 4;
        f = _mm_add_ps (f, splat (4.0f));
    }
    // out[r .. r + 4) += v, in the lanes before the end.
    void add (float* out, __m128 v) const noexcept
    {
        const __m128 in = _mm_castsi128_ps (_mm_cmpgt_epi32 (_mm_set1_epi32 (end - r), _mm_setr_epi32 (0, 1, 2, 3)));
        _mm_storeu_ps (out + r, _mm_add_ps (_mm_loadu_ps (out + r), _mm_and_ps (v, in)));
    }
};
inline __m128 clampUnit (__m128 v) noexcept { return _mm_min_ps (_mm_max_ps (v, _mm_setzero_ps()), splat (1.0f)); }
// As belowIntegral, operation for operation.
inline __m128 belowIntegral (__m128 v) noexcept
{
    const __m128 c = clampUnit (v);
    return _mm_add_ps (_mm_mul_ps (_mm_mul_ps (splat (0.5f), c), c),
                       _mm_max_ps (_mm_sub_ps (v, splat (1.0f)), _mm_setzero_ps()));
}
#endif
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
            // Field by field into the vector: a piece built aside and copied
            // in whole waits for its halves to be stored first.
            auto& piece = pieces.emplace_back();
            piece.dx = p1 - p0;
            piece.y0 = y0;
            piece.y1 = y1;
            piece.inverse = inverseOf (y0, y1);
            piece.half = half;
            piece.top = floorInt (std::min (y0, y1) - half);
            piece.bottom = ceilInt (std::max (y0, y1) + half);
            ++column.count;
            column.lineTop = std::min ({ column.lineTop, y0, y1 });
            column.lineBottom = std::max ({ column.lineBottom, y0, y1 });
            column.top = std::min (column.top, std::min (y0, y1) - half);
            column.bottom = std::max (column.bottom, std::max (y0, y1) + half);
            column.width += p1 - p0;
        }
    }
}

void SpanRaster::belowRows (const Column& column, int from, int to, float* __restrict out) const noexcept
{
    clearRows (out, from, to);
    // Piece by piece, so that each row sums its pieces in their order.
    for (int k = 0; k < column.count; ++k)
    {
        const auto& p = pieces[(std::size_t)(column.first + k)];
        const float y0 = p.y0 + 0.0f * p.half, y1 = p.y1 + 0.0f * p.half;
#if defined(__SSE2__)
        const __m128 dx = splat (p.dx), one = splat (1.0f);
        if (p.inverse == 0.0f)
        {
            const __m128 mid = splat (0.5f * (y0 + y1));
            for (FourRows four (from, to); four.more(); four.next())
                four.add (out, _mm_mul_ps (dx, clampUnit (_mm_sub_ps (_mm_add_ps (four.f, one), mid))));
            continue;
        }
        const __m128 v0 = splat (y0), v1 = splat (y1), inverse = splat (p.inverse);
        for (FourRows four (from, to); four.more(); four.next())
        {
            const __m128 bottom = _mm_add_ps (four.f, one);
            const __m128 below =
                _mm_sub_ps (belowIntegral (_mm_sub_ps (bottom, v0)), belowIntegral (_mm_sub_ps (bottom, v1)));
            four.add (out, _mm_mul_ps (dx, _mm_mul_ps (below, inverse)));
        }
#else
        if (p.inverse == 0.0f)
        {
            const float mid = 0.5f * (y0 + y1);
            for (int r = from; r < to; ++r)
                out[r] += p.dx * std::min (std::max (((float)r + 1.0f) - mid, 0.0f), 1.0f);
            continue;
        }
        for (int r = from; r < to; ++r)
        {
            const float bottom = (float)r + 1.0f;
            out[r] += p.dx * ((belowIntegral (bottom - y0) - belowIntegral (bottom - y1)) * p.inverse);
        }
#endif
    }
}

namespace
{
// Adds w times the share of each row from `from` below the edge from e0 to
// e1 (inverse = 1 / (e1 - e0), 0 for a level edge) into out[0 .. tailEnd):
// none above the edge, the integral through it, w below it. The edge's rows
// are [edgeTop, edgeBottom) of the picture.
inline void addEdgeRows (float e0, float e1, float inverse, float w, int from, int edgeTop, int edgeBottom, int rows,
                         int tailEnd, float* __restrict out) noexcept
{
    // Rows wholly above the edge have none of it below, rows wholly below
    // all. (An integer less is exact below the edge; above it both clamp.)
    const float first = (float)from;
    const int top = std::clamp (edgeTop - from, 0, rows);
    const int bottom = std::clamp (edgeBottom - from, top, rows);
#if defined(__SSE2__)
    if (inverse == 0.0f)
    {
        const __m128 y = splat (0.5f * (e0 + e1) - first - 1.0f), vw = splat (w);
        for (FourRows four (top, bottom); four.more(); four.next())
            four.add (out, _mm_mul_ps (vw, clampUnit (_mm_sub_ps (four.f, y))));
    }
    else
    {
        const __m128 a0 = splat (first + 1.0f - e0), a1 = splat (first + 1.0f - e1), wi = splat (w * inverse);
        for (FourRows four (top, bottom); four.more(); four.next())
            four.add (out, _mm_mul_ps (wi, _mm_sub_ps (belowIntegral (_mm_add_ps (a0, four.f)),
                                                       belowIntegral (_mm_add_ps (a1, four.f)))));
    }
#else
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
            out[r] += wi * (belowIntegral (a0 + (float)r) - belowIntegral (a1 + (float)r));
    }
#endif
    for (int r = bottom; r < tailEnd; ++r)
        out[r] += w;
}
} // namespace

void SpanRaster::addEdge (const Column& column, float shift, float sign, int from, int rows, float* __restrict out) const noexcept
{
    for (int k = 0; k < column.count; ++k)
    {
        const auto& p = pieces[(std::size_t)(column.first + k)];
        const float e0 = p.y0 + shift * p.half, e1 = p.y1 + shift * p.half;
        // A line without thickness (the band's) has its edge's rows already.
        const bool thin = p.half == 0.0f;
        addEdgeRows (e0, e1, p.inverse, sign * p.dx, from, thin ? p.top : floorInt (std::min (e0, e1)),
                     thin ? p.bottom : ceilInt (std::max (e0, e1)), rows, rows, out);
    }
}

namespace
{
// A sloped stroke's share of the rows [top, bottom): its upper edge's
// integrals (u0 and u1 are row 0's bottom less the edge's ends) less its
// lower edge's (l0, l1), times wi.
inline void addSlopedStroke (float u0, float u1, float l0, float l1, float wi, int top, int bottom,
                             float* __restrict out) noexcept
{
#if defined(__SSE2__)
    const __m128 vu0 = splat (u0), vu1 = splat (u1), vl0 = splat (l0), vl1 = splat (l1), vwi = splat (wi);
    for (FourRows four (top, bottom); four.more(); four.next())
    {
        const auto g = [&four] (__m128 v) { return belowIntegral (_mm_add_ps (v, four.f)); };
        four.add (out, _mm_mul_ps (vwi, _mm_sub_ps (_mm_sub_ps (g (vu0), g (vu1)), _mm_sub_ps (g (vl0), g (vl1)))));
    }
#else
    for (int r = top; r < bottom; ++r)
    {
        const float f = (float)r;
        out[r] += wi * ((belowIntegral (u0 + f) - belowIntegral (u1 + f))
                        - (belowIntegral (l0 + f) - belowIntegral (l1 + f)));
    }
#endif
}
} // namespace

void SpanRaster::addStroke (const Column& column, int from, int rows, float* __restrict out) const noexcept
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
            const int lowerEnd = std::clamp (p.bottom - from, 0, rows);
            const float t0 = p.y0 - p.half, t1 = p.y1 - p.half;
            addEdgeRows (t0, t1, p.inverse, p.dx, from, p.top, ceilInt (std::max (t0, t1)), rows, lowerEnd, out);
            addEdgeRows (b0, b1, p.inverse, -p.dx, from, floorInt (std::min (b0, b1)), p.bottom, rows, 0, out);
            continue;
        }
        // A sloped piece: both edges' integrals in one loop over the rows
        // from the upper edge's top to the lower edge's bottom (the integral
        // is linear below an edge, so it also gives the rows between them).
        const int top = std::clamp (p.top - from, 0, rows);
        const int bottom = std::clamp (p.bottom - from, top, rows);
        const float u0 = first + 1.0f - (p.y0 - p.half), u1 = first + 1.0f - (p.y1 - p.half);
        const float l0 = first + 1.0f - b0, l1 = first + 1.0f - b1, wi = p.dx * p.inverse;
        addSlopedStroke (u0, u1, l0, l1, wi, top, bottom, out);
    }
}

namespace
{
constexpr int block = 8; // rows blended at once

int blockAbove (int row) noexcept { return (row + block - 1) & ~(block - 1); }
} // namespace

void SpanRaster::Planes::make (const ColumnRaster::RowColours& colours, std::size_t rows)
{
    const auto count = std::min (rows, colours.size());
    if (alpha.size() == rows && source.size() == count
        && std::memcmp (source.data(), colours.data(), count * sizeof (juce::uint32)) == 0)
        return;
    source.resize (count);
    std::memcpy (source.data(), colours.data(), count * sizeof (juce::uint32));
    for (auto* channel : { &alpha, &red, &green, &blue })
        channel->assign (rows, 0);
    for (std::size_t r = 0; r < count; ++r)
    {
        alpha[r] = colours[r].getAlpha();
        red[r] = colours[r].getRed();
        green[r] = colours[r].getGreen();
        blue[r] = colours[r].getBlue();
    }
}

void SpanRaster::addStroke (int line, Shares share, Shade shade, int x, int a, int b) noexcept
{
    const auto& column = at (line, x);
    if (column.count == 0)
        return;
    const int from = std::max (a, floorInt (column.top)), to = std::min (b, ceilInt (column.bottom));
    if (to <= from)
        return;
    float* out = shares[(std::size_t)share].data();
    clearRows (out, from, to);
    addStroke (column, from, to - from, out + from);
    blends[(std::size_t)blendCount++] = { &planes[(std::size_t)shade], out, from, to };
}

void SpanRaster::addWashes (int x, int a, int b, float bottom) noexcept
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
    const int from = std::max (a, 0), to = std::min (b, end);
    if (to <= from)
        return;
    const auto add = [&] (const Planes& colours, const float* share, int r0, int r1) {
        r0 = std::max (r0, from);
        r1 = std::min (r1, to);
        if (r1 > r0)
            blends[(std::size_t)blendCount++] = { &colours, share, r0, r1 };
    };

    // The rows that no line crosses above the bottom's row are wholly in one
    // wash, the other's line further down, or in both.
    const int first = std::min (ha, hb), second = std::max (ha, hb);
    const int secondTop = ha > hb ? la : lb; // the second line's rows start there
    add (planes[ha < hb ? inputWashShade : wetWashShade], nullptr, first,
         std::min ({ second, secondTop, bottomRow }));
    add (planes[bothWashesShade], nullptr, second, bottomRow);

    // The crossed rows, [la, ha), [lb, hb) and from bottomRow on, each once:
    // the input's wash, then the reverb's, each by its share.
    std::array<std::pair<int, int>, 3> crossed { { { la, ha }, { lb, hb }, { bottomRow, end } } };
    // Three in order by two or three swaps: the library's sort costs more
    // than all of this column's washes.
    const auto order = [&crossed] (std::size_t i, std::size_t j) {
        if (crossed[j] < crossed[i])
            std::swap (crossed[i], crossed[j]);
    };
    order (0, 1);
    order (1, 2);
    order (0, 1);
    float* shareA = shares[inputWashShare].data();
    float* shareB = shares[wetWashShare].data();
    const auto under = [&] (const Column& c, bool whole, int lo, int hi, int r0, int r1, float* out) {
        // None above the line's rows, all of the pieces' width below them.
        const int top = std::clamp (lo, r0, r1), low = whole ? std::clamp (hi, top, r1) : r1;
        for (int r = r0; r < top; ++r)
            out[r] = 0.0f;
        belowRows (c, top, low, out);
        for (int r = low; r < r1; ++r)
            out[r] = c.width;
    };
    int done = from;
    for (const auto& [lo, hi] : crossed)
    {
        const int r0 = std::max (lo, done), r1 = std::min (hi, to);
        if (r1 <= r0)
            continue;
        done = r1;
        under (ca, wholeA, la, ha, r0, r1, shareA);
        under (cb, wholeB, lb, hb, r0, r1, shareB);
        for (int r = r0; r < r1; ++r)
        {
            const float row = (float)r;
            const float cut = row + 1.0f <= bottom ? 1.0f : std::max (0.0f, bottom - row);
            shareA[r] = ca.count > 0 ? shareA[r] * cut : 0.0f;
            shareB[r] = cb.count > 0 ? shareB[r] * cut : 0.0f;
        }
        // Above its line's rows a wash has no share.
        if (ca.count > 0)
            add (planes[inputWashShade], shareA, std::max (r0, la), r1);
        if (cb.count > 0)
            add (planes[wetWashShade], shareB, std::max (r0, lb), r1);
    }
}

void SpanRaster::addBand (int x, int a, int b) noexcept
{
    const auto& top = at (bandTop, x);
    const auto& under = at (bandBottom, x);
    if (! bandDrawn || top.count == 0 || under.count == 0)
        return;
    const int from = std::max (a, floorInt (std::min (top.lineTop, under.lineTop)));
    const int to = std::min (b, ceilInt (std::max (top.lineBottom, under.lineBottom)));
    if (to <= from)
        return;
    float* out = shares[bandShare].data();
    const auto edges = [&] (int r0, int r1) {
        if (r1 <= r0)
            return;
        // Each row sums its pieces in the same order whatever rows are asked.
        clearRows (out, r0, r1);
        addEdge (top, 0.0f, 1.0f, r0, r1 - r0, out + r0);
        addEdge (under, 0.0f, -1.0f, r0, r1 - r0, out + r0);
        blends[(std::size_t)blendCount++] = { &planes[bandShade], out, r0, r1 };
    };
    // Between the rows its edges cross, a band over the whole column is
    // wholly there (a share of 0.999 or more blends as a whole one): most
    // of its rows, without the sums of every piece for each.
    const int inside = ceilInt (top.lineBottom), below = floorInt (under.lineTop);
    const bool whole = top.width > 0.999f && under.width > 0.999f;
    if (! whole || inside >= below || inside >= to || below <= from)
    {
        edges (from, to);
        return;
    }
    const int r0 = std::max (inside, from), r1 = std::min (below, to);
    edges (from, r0);
    blends[(std::size_t)blendCount++] = { &planes[bandShade], nullptr, r0, r1 };
    edges (r1, to);
}

namespace
{
struct Channels
{
    juce::uint16 *__restrict red, *__restrict green, *__restrict blue;
};

// Blends the colours of the rows [from, to) in whole blocks into the
// column's channels, as juce::PixelRGB::blend does with a premultiplied
// colour: by alpha share * 256 rounded, the whole colour for a share of 1 or
// more (alpha 256 is the same), nothing for none (alpha 0 leaves the pixel);
// rows of the blocks outside [from, to) get alpha 0. Without a share, whole.
// In 16-bit lanes, which the products fit.
template <bool whole>
void blendRows (Channels pixel, const juce::uint16* __restrict ca, const juce::uint16* __restrict cr,
                const juce::uint16* __restrict cg, const juce::uint16* __restrict cb, const float* __restrict share,
                int from, int to) noexcept
{
#if defined(__SSE2__)
    // The same in the instructions it needs: the compiler's own vectors of
    // the loop below narrow the alphas and clamp the sums with shuffles and
    // masks (it cannot know that they fit 16-bit signed lanes), about twice
    // the instructions. Every step is the same integer or float operation.
    static_assert (block == 8);
    const __m128i lane = _mm_setr_epi16 (0, 1, 2, 3, 4, 5, 6, 7), full = _mm_set1_epi16 (256),
                  white = _mm_set1_epi16 (255);
    const auto load = [] (const juce::uint16* p) { return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p)); };
    const auto scaled = [] (__m128i alpha, __m128i v) { return _mm_srli_epi16 (_mm_mullo_epi16 (alpha, v), 8); };
    for (int r0 = from; r0 < to; r0 += block)
    {
        __m128i alpha = full;
        if constexpr (! whole)
        {
            // min (max (share * 256 + 0.5, 0), 256), truncated: the same for
            // every share (a NaN, which none is, would give 0 both ways).
            const __m128 k = _mm_set1_ps (256.0f), half = _mm_set1_ps (0.5f), zero = _mm_setzero_ps();
            const auto alphaOf = [&] (const float* p) {
                const __m128 a = _mm_add_ps (_mm_mul_ps (_mm_loadu_ps (p), k), half);
                return _mm_cvttps_epi32 (_mm_min_ps (_mm_max_ps (a, zero), k));
            };
            alpha = _mm_packs_epi32 (alphaOf (share + r0), alphaOf (share + r0 + 4));
        }
        const auto in = _mm_cmpgt_epi16 (_mm_set1_epi16 ((short)std::min (to - r0, block)), lane);
        alpha = _mm_and_si128 (alpha, in);
        const __m128i keep = _mm_sub_epi16 (full, scaled (alpha, load (ca + r0)));
        const auto over = [&] (const juce::uint16* colour, juce::uint16* channel) {
            auto* out = reinterpret_cast<__m128i*> (channel + r0);
            const __m128i d = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_loadu_si128 (out), keep), 8);
            _mm_storeu_si128 (out, _mm_min_epi16 (_mm_add_epi16 (scaled (alpha, load (colour + r0)), d), white));
        };
        over (cr, pixel.red);
        over (cg, pixel.green);
        over (cb, pixel.blue);
    }
#else
    for (int r0 = from; r0 < to; r0 += block)
    {
        // Which of the block's rows are in, and the sums' clamp, in 16-bit
        // signed lanes (the sums are at most 510): a compare and a min each,
        // where 32-bit ones cost a vector of shuffles.
        const auto in = (juce::int16)std::min (to - r0, block);
        for (int k = 0; k < block; ++k)
        {
            const int r = r0 + k;
            juce::uint16 alpha = 256;
            if constexpr (! whole)
                alpha = (juce::uint16)(int)std::min (std::max (share[r] * 256.0f + 0.5f, 0.0f), 256.0f);
            alpha = (juce::int16)k < in ? alpha : (juce::uint16)0;
            const auto scaled = [alpha] (juce::uint16 v) {
                return (juce::uint16)((juce::uint16)(alpha * v) >> 8);
            };
            const auto keep = (juce::uint16)(256 - scaled (ca[r]));
            const auto over = [keep] (juce::uint16 s, juce::uint16 d) {
                return (juce::uint16)std::min ((juce::int16)255, (juce::int16)(s + ((juce::uint16)(d * keep) >> 8)));
            };
            pixel.red[r] = over (scaled (cr[r]), pixel.red[r]);
            pixel.green[r] = over (scaled (cg[r]), pixel.green[r]);
            pixel.blue[r] = over (scaled (cb[r]), pixel.blue[r]);
        }
    }
#endif
}
} // namespace

void SpanRaster::blendColumn (juce::Image::BitmapData& pixels, int x) noexcept
{
    int from = pixels.height, to = 0;
    for (int k = 0; k < blendCount; ++k)
    {
        from = std::min (from, blends[(std::size_t)k].from);
        to = std::max (to, blends[(std::size_t)k].to);
    }
    if (to <= from)
        return;
    auto* line = pixels.getPixelPointer (x, from);
    for (int r = from; r < to; ++r, line += pixels.lineStride)
    {
        const auto* p = reinterpret_cast<const juce::PixelRGB*> (line);
        red[(std::size_t)r] = p->getRed();
        green[(std::size_t)r] = p->getGreen();
        blue[(std::size_t)r] = p->getBlue();
    }
    const Channels channels { red.data(), green.data(), blue.data() };
    for (int k = 0; k < blendCount; ++k)
    {
        const auto& b = blends[(std::size_t)k];
        const auto& c = *b.colours;
        if (b.share == nullptr)
            blendRows<true> (channels, c.alpha.data(), c.red.data(), c.green.data(), c.blue.data(), nullptr, b.from,
                             b.to);
        else
            blendRows<false> (channels, c.alpha.data(), c.red.data(), c.green.data(), c.blue.data(), b.share,
                              b.from, b.to);
    }
    line = pixels.getPixelPointer (x, from);
    for (int r = from; r < to; ++r, line += pixels.lineStride)
        reinterpret_cast<juce::PixelRGB*> (line)->setARGB (255, (juce::uint8)red[(std::size_t)r],
                                                            (juce::uint8)green[(std::size_t)r],
                                                            (juce::uint8)blue[(std::size_t)r]);
}

void SpanRaster::paint (juce::Image::BitmapData& pixels, const ColumnSpans::Layer& spans, const Shades& shades,
                        float bottom, int bottomRow)
{
    // Room for the rows that round the last block out.
    const auto rows = (std::size_t)blockAbove (std::max (pixels.height, 0)) + block;
    for (auto* channel : { &red, &green, &blue })
        if (channel->size() < rows)
            channel->resize (rows);
    for (auto& share : shares)
        if (share.size() < rows)
            share.resize (rows);
    const ColumnRaster::RowColours* tables[] = { shades.inputPeak, shades.inputAverage, shades.wetPeak,
                                                 shades.wetAverage, shades.inputWash,   shades.wetWash,
                                                 shades.bothWashes, shades.band };
    for (std::size_t k = 0; k < planes.size(); ++k)
        planes[k].make (*tables[k], rows);

    const auto area = spans.bounds.getIntersection ({ left, 0, right - left, std::min (bottomRow, pixels.height) });
    for (int x = area.getX(); x < area.getRight(); ++x)
    {
        const int a = std::max (spans.from[(std::size_t)x], 0);
        const int b = std::min (spans.to[(std::size_t)x], area.getBottom());
        if (b <= a)
            continue;
        // The input's lines go first, so that the reverb's wash covers them
        // where the reverb is the louder.
        blendCount = 0;
        addStroke (inputPeak, inputPeakShare, inputPeakShade, x, a, b);
        addStroke (inputAverage, inputAverageShare, inputAverageShade, x, a, b);
        addWashes (x, a, b, bottom);
        addStroke (wetPeak, wetPeakShare, wetPeakShade, x, a, b);
        addStroke (wetAverage, wetAverageShare, wetAverageShade, x, a, b);
        addBand (x, a, b);
        blendColumn (pixels, x);
    }
}
} // namespace reverb::ui
