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
    // The share of the row below the line's pieces, shifted by shift half
    // strokes (-1 the stroke's top edge, 1 its bottom edge, 0 the line).
    float below (const Column& column, float shift, float row) const noexcept;

    // Adds sign times the share of each row from `from` below the edge (see
    // below) across the column's pieces into out[0 .. rows).
    void addEdge (const Column& column, float shift, float sign, int from, int rows, float* out) const noexcept;
    // A stroke's share of each row: below its upper edge less below its lower edge.
    void addStroke (const Column& column, int from, int rows, float* out) const noexcept;
    // Blends the colours of the rows from `from` by the shares in cover.
    void fill (juce::Image::BitmapData& pixels, int x, int from, int rows,
               const ColumnRaster::RowColours& colours) const;
    void stroke (juce::Image::BitmapData& pixels, int line, int x, int a, int b,
                 const ColumnRaster::RowColours& colours) const;
    void washes (juce::Image::BitmapData& pixels, int x, int a, int b, const Shades& shades, float bottom) const;
    void band (juce::Image::BitmapData& pixels, int x, int a, int b, const ColumnRaster::RowColours& colours) const;

    std::vector<Piece> pieces;
    std::array<std::vector<Column>, lineCount> columns;
    int left = 0, right = 0;
    bool bandDrawn = false;
    mutable std::vector<float> cover;
};
} // namespace reverb::ui
