#include "editor/graph/SpectraRaster.h"

#include "appkit/Look.h"
#include "editor/raster/RowGradient.h"

#include <algorithm>
#include <cmath>

namespace reverb::ui
{
namespace
{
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
    gradient.addColour (std::clamp ((m - start) / (layout.B - start), 0.001f, 0.999f),
                        withAlphaOf (colour, 0.23 * fill));
    return gradient;
}

// A shade of logical coordinates for the rows of a picture at a scale.
std::function<juce::Colour (float)> rowsOf (const Shade& shade, float scale)
{
    return [shade, scale] (float row) { return shade (row / scale); };
}
} // namespace

namespace
{
enum Colours
{
    inputPeakShade,
    inputAverageShade,
    wetPeakShade,
    wetAverageShade,
    inputWash,
    wetWash,
    bothWashes,
    bandShade
};
} // namespace

bool SpectraRaster::ShadeKey::operator== (const ShadeKey& o) const noexcept
{
    return T == o.T && B == o.B && h == o.h && scale == o.scale && rows == o.rows && colours == o.colours &&
           widthLit == o.widthLit;
}

void SpectraRaster::prepare (const GraphLayout& layout, const SpectrumCurves& curves, const GraphScheme& colours,
                             bool widthLit, float s, int rows)
{
    scale = s;
    xs.resize (curves.input.average.size());
    for (std::size_t i = 0; i < xs.size(); ++i)
        xs[i] = curves.input.average[i].x * s;
    const std::vector<juce::Point<float>>* lines[] = { &curves.input.peak,  &curves.input.average, &curves.wet.peak,
                                                       &curves.wet.average, &curves.bandTop,       &curves.bandBottom };
    for (std::size_t k = 0; k < 6; ++k)
    {
        auto& out = ys[k];
        out.resize (std::min (xs.size(), lines[k]->size()));
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = (*lines[k])[i].y * s;
    }
    band = curves.bandTop.size() >= 3;

    // The highest reach of any stroke (as tall as its slope makes it) or band edge, a row to spare.
    float top = 1e30f;
    const float half[] = { 0.5f * s, 0.65f * s, 0.5f * s, 0.65f * s, 0.0f, 0.0f };
    for (std::size_t k = 0; k < 6; ++k)
    {
        const auto& y = ys[k];
        for (std::size_t i = 0; i + 1 < y.size(); ++i)
        {
            const float dx = std::max (xs[i + 1] - xs[i], 1e-3f), dy = y[i + 1] - y[i];
            top = std::min (top, std::min (y[i], y[i + 1]) - half[k] * std::sqrt (1.0f + dy * dy / (dx * dx)));
        }
    }
    topRow = std::max (0, (int)std::floor (top) - 1);

    const ShadeKey key { layout.T, layout.B, layout.h, s, rows, colours, widthLit };
    if (key == shadesFor)
        return;
    shadesFor = key;

    const float m = layout.B - bottomFade (layout);
    const auto lineShade = [&] (juce::Colour colour, double alpha) {
        return rowsOf (shadeOf (vertical (withAlphaOf (colour, alpha), m, withAlphaOf (colour, 0.0), layout.B)), s);
    };
    ColumnRaster::shade (shades[inputPeakShade], rows, lineShade (palette::greyLilac, 0.45 * 0.28));
    ColumnRaster::shade (shades[inputAverageShade], rows, lineShade (palette::greyLilac, 0.28));
    ColumnRaster::shade (shades[wetPeakShade], rows, lineShade (colours[0], 0.45 * 0.85));
    ColumnRaster::shade (shades[wetAverageShade], rows, lineShade (colours[0], 0.85));

    const auto inputShade = shadeOf (wash (layout, palette::greyLilac, 0.08));
    const auto wetShade = shadeOf (wash (layout, colours[0], 0.34), withAlphaOf (palette::bgWell, 0.7));
    ColumnRaster::shade (shades[inputWash], rows, rowsOf (inputShade, s));
    ColumnRaster::shade (shades[wetWash], rows, rowsOf (wetShade, s));
    ColumnRaster::shade (shades[bothWashes], rows,
                         [&] (float row) { return inputShade (row / s).overlaidWith (wetShade (row / s)); });

    const auto bandColour = withAlphaOf (colours[1], widthLit ? 0.45 : 0.26);
    ColumnRaster::shade (shades[bandShade], rows,
                         rowsOf (shadeOf (vertical (bandColour, layout.B - bottomFade (layout),
                                                    bandColour.withAlpha ((juce::uint8)0), layout.B)),
                                 s));
}

void SpectraRaster::paintArea (juce::Image::BitmapData& pixels, juce::Rectangle<int> area, float bottomY,
                               const ColumnSpans::Layer* spans)
{
    raster.retarget (pixels, area);
    if (spans != nullptr && ! area.isEmpty())
        raster.limitRows (spans->from.data() + area.getX(), spans->to.data() + area.getX());
    const int count = (int)xs.size();
    // The input's lines go first, so that the reverb's wash covers them
    // where the reverb is the louder, as if each spectrum were drawn whole.
    raster.stroke (xs.data(), ys[SpanRaster::inputPeak].data(), count, 1.0f * scale, shades[inputPeakShade]);
    raster.stroke (xs.data(), ys[SpanRaster::inputAverage].data(), count, 1.3f * scale, shades[inputAverageShade]);
    raster.fillUnderBoth (xs.data(), ys[SpanRaster::inputAverage].data(), ys[SpanRaster::wetAverage].data(), bottomY,
                          count, shades[inputWash], shades[wetWash], shades[bothWashes]);
    raster.stroke (xs.data(), ys[SpanRaster::wetPeak].data(), count, 1.0f * scale, shades[wetPeakShade]);
    raster.stroke (xs.data(), ys[SpanRaster::wetAverage].data(), count, 1.3f * scale, shades[wetAverageShade]);
    if (band)
        raster.fillBetween (xs.data(), ys[SpanRaster::bandTop].data(), ys[SpanRaster::bandBottom].data(),
                            (int)ys[SpanRaster::bandTop].size(), shades[bandShade]);
}

bool SpectraRaster::begin (const juce::Image& picture, float s, const GraphLayout& layout, const SpectrumCurves& curves,
                           const GraphScheme& colours, bool widthLit)
{
    ready = layout.h > 0.0f && ! curves.input.average.empty();
    if (! ready)
        return false;
    bottomRow = std::min (picture.getHeight(), (int)std::ceil (layout.B * s));
    bottom = layout.B * s;
    prepare (layout, curves, colours, widthLit, s, bottomRow);
    return true;
}

void SpectraRaster::paint (juce::Image::BitmapData& pixels, juce::Rectangle<int> area)
{
    area = area.getIntersection ({ 0, topRow, pixels.width, bottomRow - topRow });
    if (ready && ! area.isEmpty())
        paintArea (pixels, area, bottom);
}

void SpectraRaster::cutColumns (int x0, int x1)
{
    if (! ready)
        return;
    SpanRaster::Lines lines;
    lines.xs = xs.data();
    lines.count = (int)xs.size();
    for (std::size_t k = 0; k < 6; ++k)
        lines.ys[k] = ys[k].size() == xs.size() ? ys[k].data() : nullptr;
    lines.band = band;
    spanRaster.cut (lines, 1.0f * scale, 1.3f * scale, x0, x1);
}

void SpectraRaster::paint (juce::Image::BitmapData& pixels, const ColumnSpans::Layer& spans)
{
    if (! ready)
        return;
    const SpanRaster::Shades layers { &shades[inputPeakShade], &shades[inputAverageShade], &shades[wetPeakShade],
                                      &shades[wetAverageShade], &shades[inputWash],        &shades[wetWash],
                                      &shades[bothWashes],      &shades[bandShade] };
    spanRaster.paint (pixels, spans, layers, bottom, bottomRow);
}

void SpectraRaster::paint (juce::Image& picture, const juce::RectangleList<int>& areas, float s,
                           const GraphLayout& layout, const SpectrumCurves& curves, const GraphScheme& colours,
                           bool widthLit)
{
    if (! begin (picture, s, layout, curves, colours, widthLit))
        return;
    juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readWrite);
    for (const auto& area : areas)
        paint (pixels, area);
}

} // namespace reverb::ui
