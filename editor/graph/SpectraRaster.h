#pragma once

// The live layers of the response graph drawn straight into the pixels of
// its picture: the input's and the reverb's spectra (their held peaks and
// average lines, the washes under them) and the stereo-width band around the
// reverb's spectrum. They change at every refresh, so they are rasterised
// column by column (ColumnRaster) rather than through the framework's paths.

#include "editor/graph/GraphGeometry.h"
#include "editor/graph/GraphScheme.h"
#include "editor/graph/SpectrumCurves.h"
#include "editor/raster/ColumnRaster.h"
#include "editor/raster/ColumnSpans.h"
#include "editor/raster/SpanRaster.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace reverb::ui
{
class SpectraRaster
{
public:
    // Draws into the areas (pixels) of an RGB picture of the graph at the
    // given pixel scale; widthLit when the width line or its chip is under
    // the pointer or held.
    void paint (juce::Image& picture, const juce::RectangleList<int>& areas, float scale, const GraphLayout& layout,
                const SpectrumCurves& curves, const GraphScheme& colours, bool widthLit);

    // The same in two steps, for areas that are each made whole before the
    // next (they may overlap): begin once, then paint each area.
    bool begin (const juce::Image& picture, float scale, const GraphLayout& layout, const SpectrumCurves& curves,
                const GraphScheme& colours, bool widthLit);
    void paint (juce::Image::BitmapData& pixels, juce::Rectangle<int> area);
    // Or only the rows of each column that one layer of spans holds, with
    // the lines cut at the columns [x0, x1) first (once for all layers).
    void cutColumns (int x0, int x1);
    void paint (juce::Image::BitmapData& pixels, const ColumnSpans::Layer& spans);

private:
    // Everything the curves need in the picture's pixels, for all rows.
    void prepare (const GraphLayout& layout, const SpectrumCurves& curves, const GraphScheme& colours, bool widthLit,
                  float scale, int rows);
    void paintArea (juce::Image::BitmapData& pixels, juce::Rectangle<int> area, float bottom,
                    const ColumnSpans::Layer* spans = nullptr);

    // What the row colours were made for: they change only with these.
    struct ShadeKey
    {
        float T = 0.0f, B = 0.0f, h = 0.0f, scale = 0.0f;
        int rows = -1;
        GraphScheme colours;
        bool widthLit = false;
        bool operator== (const ShadeKey& other) const noexcept;
    };

    std::vector<float> xs;
    std::array<std::vector<float>, 6> ys; // input peak and average, wet peak and average, band top and bottom
    std::array<ColumnRaster::RowColours, 8> shades;
    ShadeKey shadesFor;
    ColumnRaster raster;
    SpanRaster spanRaster;
    bool band = false, ready = false;
    float scale = 1.0f;
    int topRow = 0; // above it no line or band reaches
    int bottomRow = 0;
    float bottom = 0.0f;
};

} // namespace reverb::ui
