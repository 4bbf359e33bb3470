#pragma once

// Where new spectra change the graph's picture. A pixel changes only where a
// line of the spectra (their peak and average lines, the width band's edges)
// crosses it now or crossed it before: above, below and between the lines
// the picture depends on nothing but which side of each line a pixel lies.
// So the rows that each moved line swept, in narrow column bands, are what
// must be drawn again. What the window shows again is a few larger
// rectangles around them, since every rectangle costs the framework and the
// display server a call of its own, and copying pixels that did not change
// costs little.

#include "editor/graph/GraphGeometry.h"
#include "editor/graph/SpectrumCurves.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace reverb::ui
{
class SpectraChange
{
public:
    // What is drawn again: column bands of this width (logical pixels),
    // with the lines' rows in each joined across gaps up to this many rows.
    static constexpr int bandWidth = 4;
    static constexpr int rowGap = 3;
    // What is shown again: one more rectangle costs the framework and the
    // display server about as much as copying this many pixels more.
    static constexpr int rectangleCost = 2400;

    // The areas (logical pixels, within the graph area) where the picture
    // of `now` differs from that of `before`, both for the same layout:
    // narrow ones to draw again, which do not overlap, and larger ones
    // around them to repaint. Both empty when the curves are the same.
    void between (const SpectrumCurves& before, const SpectrumCurves& now, const GraphLayout& layout,
                  std::vector<juce::Rectangle<int>>& redraw, std::vector<juce::Rectangle<int>>& repaint);

    // Cells of this width (logical pixels) are what the rectangles to show
    // are made of: each covers the rows of a run of whole cells.
    static constexpr int cellWidth = 16;

private:
    struct Span
    {
        float top = 1e30f, bottom = -1e30f;
        bool empty() const noexcept { return bottom < top; }
    };
    static constexpr int lineCount = 6;
    std::array<std::vector<Span>, lineCount> spans; // per line, per band
    // A line's points at the last change, the rows of its pieces then, and
    // the bands that each piece reaches, for a graph this wide (or -1).
    // While a change is worked out, fresh holds the rows of the pieces now
    // and joined those of both.
    struct Kept
    {
        std::vector<juce::Point<float>> points;
        std::vector<Span> rows, fresh, joined;
        std::vector<int> first, last; // per piece: its first and last band
        // Per band, when the pieces' bands are in order: the pieces
        // [from, to) that reach it.
        std::vector<int> from, to;
        bool ordered = false;
        int bandsWidth = -1;
    };
    std::array<Kept, lineCount> kept;

    // The rows that the pieces of a line that moved from a to b swept, into
    // its bands.
    static void sweep (const std::vector<juce::Point<float>>& a, const std::vector<juce::Point<float>>& b, float half,
                       int width, std::vector<Span>& line, Kept& kept);
    // The rows that each piece of a line reaches.
    static void rowsOfPieces (const std::vector<juce::Point<float>>& points, float half, std::vector<Span>& rows);
    // Those of a line without thickness, if no piece is so steep that its
    // rows need its slope: whether none was.
    static bool rowsOfEdges (const juce::Point<float>* points, std::size_t pieces, Span* rows) noexcept;
    // With the points at the same places across: the bands each piece
    // reaches, and the pieces that reach each band.
    static void placePieces (const std::vector<juce::Point<float>>& a, int width, int bands, Kept& kept);
    // Per piece, the rows it reached before and reaches now if it moved;
    // whether all points stayed at the same places across.
    static bool joinMoved (const std::vector<juce::Point<float>>& a, const std::vector<juce::Point<float>>& b,
                           Kept& kept);
    // Into each band, the joined rows of the pieces that reach it.
    static void gatherBands (const Kept& kept, std::vector<Span>& line);
    // Points that moved across: the bands of the pieces before and now.
    static void sweepAcross (const std::vector<juce::Point<float>>& a, const std::vector<juce::Point<float>>& b,
                             int width, std::vector<Span>& line, const Kept& kept);

    // The fewest pixels and rectangles that hold the areas: runs of cells
    // chosen as a whole, and in each the rows that any of its areas holds,
    // with gaps that cost less than a rectangle of their own filled.
    void cover (const std::vector<juce::Rectangle<int>>& areas, int width, int rows,
                std::vector<juce::Rectangle<int>>& shown);
    // The cheapest way to show cells [0, j) that ends in a run of cells,
    // from the ways for fewer cells: into best[j] and start[j].
    void chooseLastRun (int j, int width);
    static int cellX (int cell, int width) noexcept { return std::min (width, cell * cellWidth); }
    // What showing the rows that `slab` holds across width pixels costs
    // (and how many rows it holds), and the rectangles that do it.
    struct Slab
    {
        long long cost, rows;
    };
    Slab slabCost (int width) const noexcept;
    void slabRects (int x0, int x1, std::vector<juce::Rectangle<int>>& out) const;
    std::vector<std::uint64_t> cellRows, slab;
    std::vector<long long> best;
    std::vector<int> start;
    int words = 0;
};

} // namespace reverb::ui
