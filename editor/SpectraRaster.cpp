#include "editor/SpectraRaster.h"

#include "appkit/Look.h"
#include "editor/RowGradient.h"

#include <algorithm>
#include <cmath>

namespace reverb::ui
{
namespace
{
// 28 for a plot 400 high, but 18 and not 14 for one of 200.
float bottomFade (const GraphLayout& layout) noexcept { return std::max (0.07f * layout.h, 18.0f); }

juce::ColourGradient vertical (juce::Colour top, float y0, juce::Colour bottom, float y1)
{
    return juce::ColourGradient (top, 0.0f, y0, bottom, 0.0f, y1, false);
}

// The wash under a spectrum: from alpha fill at 30 % of the plot down to 0
// at its bottom, at 23 % of fill where the bottom fade begins.
juce::ColourGradient wash (const GraphLayout& layout, juce::Colour colour, double fill)
{
    const float start = layout.T + 0.3f * layout.h, m = layout.B - bottomFade (layout);
    auto gradient = vertical (withAlphaOf (colour, fill), start, withAlphaOf (colour, 0.0), layout.B);
    // With T = 0 and h = B = 400 the wash starts at 120 and the fade at 372, so the stop sits at
    // 252 / 280 = 0.9. In a very low plot the fade can begin above start; the clamp keeps the stop
    // between the two ends.
    gradient.addColour (std::clamp ((m - start) / (layout.B - start), 0.001f, 0.999f),
                        withAlphaOf (colour, 0.23 * fill));
    return gradient;
}

// A shade of logical coordinates for the rows of a picture at a scale.
std::function<juce::Colour (float)> rows (const Shade& shade, float scale)
{
    return [shade, scale] (float row) { return shade (row / scale); };
}
} // namespace

void SpectraRaster::load (const std::vector<juce::Point<float>>& points, float scale, std::vector<float>& ys)
{
    ys.resize (points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        ys[i] = points[i].y * scale;
}

void SpectraRaster::strokeTrace (ColumnRaster& raster, const GraphLayout& layout, const SpectrumTrace& trace,
                                 juce::Colour colour, double lineAlpha, float scale)
{
    const float m = layout.B - bottomFade (layout);
    const int count = (int)std::min (xs.size(), trace.peak.size());
    load (trace.peak, scale, first);
    raster.shade (shadeA, rows (shadeOf (vertical (withAlphaOf (colour, 0.45 * lineAlpha), m, withAlphaOf (colour, 0.0),
                                                   layout.B)),
                                scale));
    raster.stroke (xs.data(), first.data(), count, 1.0f * scale, shadeA);

    load (trace.average, scale, first);
    raster.shade (
        shadeA,
        rows (shadeOf (vertical (withAlphaOf (colour, lineAlpha), m, withAlphaOf (colour, 0.0), layout.B)), scale));
    raster.stroke (xs.data(), first.data(), count, 1.3f * scale, shadeA);
}

void SpectraRaster::paint (juce::Image& picture, float scale, const GraphLayout& layout, const SpectrumCurves& curves,
                           const GraphScheme& colours, bool widthLit)
{
    if (layout.h <= 0.0f || curves.input.average.empty())
        return;
    juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readWrite);
    const int bottom = std::min (pixels.height, (int)std::ceil (layout.B * scale));
    ColumnRaster raster (pixels, { 0, 0, pixels.width, bottom });

    xs.resize (curves.input.average.size());
    for (std::size_t i = 0; i < xs.size(); ++i)
        xs[i] = curves.input.average[i].x * scale;
    const int count = (int)xs.size();

    // The input's lines go first, so that the reverb's wash covers them
    // where the reverb is the louder, as if each spectrum were drawn whole.
    strokeTrace (raster, layout, curves.input, palette::greyLilac, 0.28, scale);

    const auto inputShade = shadeOf (wash (layout, palette::greyLilac, 0.08));
    const auto wetShade = shadeOf (wash (layout, colours[0], 0.34), withAlphaOf (palette::bgWell, 0.7));
    raster.shade (shadeA, rows (inputShade, scale));
    raster.shade (shadeB, rows (wetShade, scale));
    raster.shade (shadeBoth,
                  [&] (float row) { return inputShade (row / scale).overlaidWith (wetShade (row / scale)); });
    load (curves.input.average, scale, first);
    load (curves.wet.average, scale, second);
    raster.fillUnderBoth (xs.data(), first.data(), second.data(), layout.B * scale, count, shadeA, shadeB, shadeBoth);

    strokeTrace (raster, layout, curves.wet, colours[0], 0.85, scale);

    if (curves.bandTop.size() < 3)
        return;
    const auto band = withAlphaOf (colours[1], widthLit ? 0.45 : 0.26);
    raster.shade (shadeA, rows (shadeOf (vertical (band, layout.B - bottomFade (layout),
                                                   band.withAlpha ((juce::uint8)0), layout.B)),
                                scale));
    load (curves.bandTop, scale, first);
    load (curves.bandBottom, scale, second);
    raster.fillBetween (xs.data(), first.data(), second.data(), (int)std::min (first.size(), xs.size()), shadeA);
}

} // namespace reverb::ui
