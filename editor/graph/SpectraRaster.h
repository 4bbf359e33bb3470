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

    // Where the lines of the spectra and the width band may have drawn in
    // each column band of the given width (logical pixels), top to bottom.
    // Between the lines and above them the picture follows the curves; below
    // all of them it shows both washes, whatever the curves.
    static void reach (const SpectrumCurves& curves, const GraphLayout& layout, float band,
                       std::vector<juce::Range<float>>& spans);

private:
    // Everything the curves need in the picture's pixels, for all rows.
    void prepare (const GraphLayout& layout, const SpectrumCurves& curves, const GraphScheme& colours, bool widthLit,
                  float scale, int rows);
    void paintArea (juce::Image::BitmapData& pixels, juce::Rectangle<int> area, float bottom);

    std::vector<float> xs;
    std::array<std::vector<float>, 6> ys; // input peak and average, wet peak and average, band top and bottom
    std::array<ColumnRaster::RowColours, 8> shades;
    bool band = false;
    float scale = 1.0f;
};

} // namespace reverb::ui
