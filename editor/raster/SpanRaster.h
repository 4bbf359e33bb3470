#pragma once

// The spectra's layers drawn into only the rows of each pixel column that
// changed: the lines are cut at the column edges once per picture, and each
// column's rows then get every layer in one pass, in the order the whole
// picture is drawn in (ColumnRaster), with the same coverage of each pixel.
// Coordinates are the picture's pixels; the picture is an RGB one.

#include "editor/raster/ColumnRaster.h"
#include "editor/raster/ColumnSpans.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace reverb::ui
{
class SpanRaster
{
public:
    // The six lines, in this order, every one with the same x positions
    // (ascending).
    enum Line
    {
        inputPeak,
        inputAverage,
        wetPeak,
        wetAverage,
        bandTop,
        bandBottom
    };
    static constexpr int lineCount = 6;
    struct Lines
    {
        const float* xs = nullptr;
        int count = 0;
        std::array<const float*, lineCount> ys {};
        bool band = false; // whether the width band is drawn
    };

    // The row colours of the layers, as ColumnRaster::shade makes them.
    struct Shades
    {
        const ColumnRaster::RowColours *inputPeak, *inputAverage, *wetPeak, *wetAverage;
        const ColumnRaster::RowColours *inputWash, *wetWash, *bothWashes, *band;
    };

    // Cuts the lines at the columns [x0, x1); the strokes of the peak lines
    // are peakThickness wide, those of the average lines averageThickness.
    void cut (const Lines& lines, float peakThickness, float averageThickness, int x0, int x1);

    // Draws the spans' rows of each column (clipped to the rows above
    // bottomRow); the washes end at bottom, cut through the row it crosses.
    void paint (juce::Image::BitmapData& pixels, const ColumnSpans::Layer& spans, const Shades& shades, float bottom,
                int bottomRow);

private:
    struct Piece
    {
        float dx, y0, y1, inverse, half; // the centre line across the piece, half the stroke's height
        // The rows its stroke reaches, from that of its top to below its
        // bottom: worked out once for every span of the column.
        int top, bottom;
    };
    struct Column
    {
        int first = 0, count = 0;             // pieces
        float top = 1e30f, bottom = -1e30f;   // the stroke's extent
        float lineTop = 1e30f, lineBottom = -1e30f;
        float width = 0.0f;                   // of the column that the pieces span
    };

    void cutLine (std::size_t line, const float* xs, const float* ys, int count, float thickness, int x0, int x1);
    const Column& at (int line, int x) const noexcept
    {
        return columns[(std::size_t)line][(std::size_t)(x - left)];
    }
    // The share of each of the rows [from, to) below the line's pieces, into out[from .. to).
    void belowRows (const Column& column, int from, int to, float* out) const noexcept;

    // Adds sign times the share of each row from `from` below the edge (see
    // below) across the column's pieces into out[0 .. rows).
    void addEdge (const Column& column, float shift, float sign, int from, int rows, float* out) const noexcept;
    // A stroke's share of each row: below its upper edge less below its lower edge.
    void addStroke (const Column& column, int from, int rows, float* out) const noexcept;

    // The row colours of one layer as 16-bit channels (premultiplied), with
    // room past the picture's rows for the blocks that round a column out.
    struct Planes
    {
        std::vector<juce::uint32> source; // what they were made from
        std::vector<juce::uint16> alpha, red, green, blue;
        void make (const ColumnRaster::RowColours& colours, std::size_t rows);
    };
    enum Shade
    {
        inputPeakShade,
        inputAverageShade,
        wetPeakShade,
        wetAverageShade,
        inputWashShade,
        wetWashShade,
        bothWashesShade,
        bandShade,
        shadeCount
    };
    // One blend of a column: a layer's colours over the rows [from, to), by
    // the shares (the picture's row indexes them), or wholly without them.
    struct Blend
    {
        const Planes* colours;
        const float* share;
        int from, to;
    };
    // The shares of each row, by the layers that have their own.
    enum Shares
    {
        inputPeakShare,
        inputAverageShare,
        inputWashShare,
        wetWashShare,
        wetPeakShare,
        wetAverageShare,
        bandShare,
        shareCount
    };

    // Each adds the blends of its layer for the column's rows [a, b).
    void addStroke (int line, Shares share, Shade shade, int x, int a, int b) noexcept;
    void addWashes (int x, int a, int b, float bottom) noexcept;
    void addBand (int x, int a, int b) noexcept;
    // Blends the column's blends in the order they were added, each pixel
    // read and written once.
    void blendColumn (juce::Image::BitmapData& pixels, int x) noexcept;

    std::vector<Piece> pieces;
    std::array<std::vector<Column>, lineCount> columns;
    int left = 0, right = 0;
    bool bandDrawn = false;
    std::array<Planes, shadeCount> planes;
    std::array<std::vector<float>, shareCount> shares;
    // At most four strokes, two whole runs and three crossed runs of two
    // washes, the band's two edges and its inside: 15.
    std::array<Blend, 16> blends {};
    int blendCount = 0;
    std::vector<juce::uint16> red, green, blue; // a column's pixels while its layers are blended
};
} // namespace reverb::ui
