#pragma once

// The live layers of the response graph drawn straight into the pixels of
// its picture: the input's and the reverb's spectra (their held peaks and
// average lines, the washes under them) and the stereo-width band around the
// reverb's spectrum. They change at every refresh, so they are rasterised
// column by column (ColumnRaster) rather than through the framework's paths.

#include "editor/ColumnRaster.h"
#include "editor/GraphGeometry.h"
#include "editor/GraphScheme.h"
#include "editor/SpectrumCurves.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace reverb::ui
{
class SpectraRaster
{
public:
    // Draws into an RGB picture of the graph at the given pixel scale;
    // widthLit when the width line or its chip is under the pointer or held.
    void paint (juce::Image& picture, float scale, const GraphLayout& layout, const SpectrumCurves& curves,
                const GraphScheme& colours, bool widthLit);

private:
    void load (const std::vector<juce::Point<float>>& points, float scale, std::vector<float>& ys);
    void strokeTrace (ColumnRaster& raster, const GraphLayout& layout, const SpectrumTrace& trace, juce::Colour colour,
                      double lineAlpha, float scale);

    std::vector<float> xs, first, second;
    ColumnRaster::RowColours shadeA, shadeB, shadeBoth;
};

} // namespace reverb::ui
