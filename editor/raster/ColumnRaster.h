#pragma once

// Fills areas bounded by polylines straight into an ARGB image's pixels: the
// coverage of each pixel is computed exactly, one pixel column at a time,
// from the straight pieces of the bounding lines that cross the column, and
// every row has a colour of its own (a vertical gradient costs nothing
// extra). For curves that are functions of x, such as spectra, this is
// several times cheaper than the framework's edge tables, and the picture is
// the same. Coordinates are the image's pixels; the image is an RGB one.

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace reverb::ui
{
class ColumnRaster
{
public:
    // Draws into the pixels of the bitmap (RGB) within clip.
    ColumnRaster (juce::Image::BitmapData& target, juce::Rectangle<int> clip);
    ColumnRaster() = default;

    // Draws into these pixels from now on, keeping what it allocated.
    void retarget (juce::Image::BitmapData& target, juce::Rectangle<int> clip);

    // Within the clip, only the rows [from[i], to[i]) of the clip's i-th
    // column; nullptr for all of its rows. The arrays outlive the drawing.
    void limitRows (const int* from, const int* to) noexcept;

    // A premultiplied colour for each row of the image from its top, from
    // the row's centre; the fills take them for the rows they draw.
    using RowColours = std::vector<juce::PixelARGB>;
    static void shade (RowColours& out, int rows, const std::function<juce::Colour (float rowCentre)>& colourAt);

    // The area between an upper and a lower line with the same x positions
    // (count points each, x ascending).
    void fillBetween (const float* xs, const float* upper, const float* lower, int count, const RowColours& colours);

    // Two areas under two lines with the same x positions down to one
    // bottom, first a, then b over it; where both cover a pixel fully it
    // gets the colour both (a and b composed) in one blend.
    void fillUnderBoth (const float* xs, const float* a, const float* b, float bottom, int count,
                        const RowColours& colourA, const RowColours& colourB, const RowColours& both);

    // A line of the given thickness through the points, without joints.
    void stroke (const float* xs, const float* ys, int count, float thickness, const RowColours& colours);

    // Coverage of the pixel row [row, row + 1] over one column width by the
    // area below the straight edge from y0 to y1 (larger y is lower).
    static float coverBelow (float row, float y0, float y1) noexcept;

private:
    struct Piece
    {
        float dx;                        // the width of the piece within its column
        std::array<float, 2> start, end; // two edges' y at both ends
        std::array<float, 2> inverse;    // 1 / (end - start), 0 for a level edge
        float cover (int edge, float row) const noexcept;
    };

    // Splits the segments at the pixel columns and renders each column's pieces.
    template <typename Ends, typename Render>
    void walk (const float* xs, int count, const Ends& ends, const Render& render);

    void blendColumn (int x, int row, const float* cover, int rows, const RowColours& colours);
    struct Reach;
    Reach reach() const noexcept;
    // The column's share of the area between its pieces' first and second edges.
    void blendBetween (int x, const RowColours& colours);

    // The rows of a column that may be drawn, [first, end).
    int firstRow (int x) const noexcept
    {
        return rowFrom != nullptr ? std::max (rowFrom[x - clip.getX()], clip.getY()) : clip.getY();
    }
    int endRow (int x) const noexcept
    {
        return rowTo != nullptr ? std::min (rowTo[x - clip.getX()], clip.getBottom()) : clip.getBottom();
    }

    juce::Image::BitmapData* bitmap = nullptr;
    juce::Rectangle<int> clip;
    const int* rowFrom = nullptr;
    const int* rowTo = nullptr;
    std::vector<Piece> pieces;
    std::vector<float> coverA;
    // Per column, the rows that each line crosses, [lo, hi): rows above lo are
    // outside its area, rows from hi on inside it.
    std::vector<int> loA, hiA, loB, hiB;
    std::vector<juce::uint8> kinds;
    std::vector<int> blockBoth, blockFrom, blockTo;
};

} // namespace reverb::ui
