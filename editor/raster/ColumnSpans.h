#pragma once

// The rows of each pixel column of a picture that must be drawn again, as
// a few disjoint intervals per column. They are kept in layers that hold at
// most one interval of each column, so that a layer can be drawn column by
// column in one pass, and no pixel is in two layers.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace reverb::ui
{
class ColumnSpans
{
public:
    // Neighbouring columns with the same rows: what is copied row by row.
    struct Run
    {
        int x0, x1, from, to;
    };
    // Neighbouring columns that hold the same row.
    struct Piece
    {
        int x0, x1;
    };
    struct Layer
    {
        std::vector<int> from, to; // per column of the picture; from == to where there is none
        juce::Rectangle<int> bounds;
        std::vector<Run> runs; // the same, left to right, without empty columns
        // The same by rows, for work that goes along an image's rows: the
        // pieces of each row of the bounds left to right, those of row
        // bounds.getY() + i from rowStart[i] to rowStart[i + 1].
        std::vector<Piece> pieces;
        std::vector<int> rowStart;

        // The pieces of a row inside the bounds.
        const Piece* rowBegin (int y) const noexcept
        {
            return pieces.data() + rowStart[(std::size_t) (y - bounds.getY())];
        }
        const Piece* rowEnd (int y) const noexcept
        {
            return pieces.data() + rowStart[(std::size_t) (y - bounds.getY()) + 1];
        }
    };

    // From rectangles (pixels; they may overlap) in a picture of that size.
    void build (const std::vector<juce::Rectangle<int>>& areas, juce::Rectangle<int> picture);

    int layerCount() const noexcept { return used; }
    const Layer& layer (int k) const noexcept { return layers[(std::size_t)k]; }

private:
    // The columns between two neighbouring left or right edges of areas are
    // covered by the same areas: each such segment is worked out once.
    void clipAndOrder (const std::vector<juce::Rectangle<int>>& areas, juce::Rectangle<int> picture);
    void enter (juce::Rectangle<int> area);
    void leave (int x);
    void addSegment (int x0, int x1);
    Layer& takeLayer();
    void findPieces (Layer& layer);

    struct Cover
    {
        int from, to, right;
    };
    std::vector<juce::Rectangle<int>> clipped; // by their left edges
    std::vector<Cover> active;                 // the areas over the segment, by their tops
    std::vector<int> startAt, endAt;           // findPieces' work space
    std::vector<Layer> layers;
    int used = 0, width = 0;
};
} // namespace reverb::ui
