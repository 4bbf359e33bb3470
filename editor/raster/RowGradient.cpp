#include "editor/raster/RowGradient.h"

#include <cmath>

namespace reverb::ui
{
namespace
{
bool vertical (const juce::ColourGradient& gradient) { return gradient.point1.x == gradient.point2.x; }

bool linesUp (const juce::ColourGradient& gradient)
{
    return ! gradient.isRadial && gradient.point1 != gradient.point2 &&
           (gradient.point1.x == gradient.point2.x || gradient.point1.y == gradient.point2.y);
}

void fillRuns (juce::Graphics& g, juce::Rectangle<float> area, const Shade& shade, bool byRows)
{
    const float scale = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.01f);
    const float lo = byRows ? area.getY() : area.getX();
    const float hi = byRows ? area.getBottom() : area.getRight();
    const int first = (int)std::floor (lo * scale), last = (int)std::ceil (hi * scale);

    const auto fillRun = [&] (int start, int end, juce::Colour colour) {
        if (colour.getAlpha() == 0)
            return;
        const float a = start / scale, b = end / scale;
        g.setColour (colour);
        g.fillRect (byRows ? juce::Rectangle<float>::leftTopRightBottom (area.getX(), a, area.getRight(), b)
                           : juce::Rectangle<float>::leftTopRightBottom (a, area.getY(), b, area.getBottom()));
    };

    int runStart = first;
    juce::Colour runColour;
    for (int line = first; line < last; ++line)
    {
        const auto colour = shade ((line + 0.5f) / scale);
        if (line == first)
            runColour = colour;
        else if (colour != runColour)
        {
            fillRun (runStart, line, runColour);
            runStart = line;
            runColour = colour;
        }
    }
    if (last > first)
        fillRun (runStart, last, runColour);
}
} // namespace

Shade shadeOf (const juce::ColourGradient& gradient, juce::Colour beneath)
{
    const bool rows = vertical (gradient);
    const float from = rows ? gradient.point1.y : gradient.point1.x;
    const float to = rows ? gradient.point2.y : gradient.point2.x;
    return [gradient, beneath, from, to] (float v) {
        return beneath.overlaidWith (gradient.getColourAtPosition ((double)(v - from) / (double)(to - from)));
    };
}

void fillShaded (juce::Graphics& g, const juce::Path& path, const Shade& shade, bool byRows)
{
    const juce::Graphics::ScopedSaveState keep (g);
    g.reduceClipRegion (path);
    fillRuns (g, path.getBounds(), shade, byRows);
}

void fillShaded (juce::Graphics& g, juce::Rectangle<float> area, const Shade& shade, bool byRows)
{
    const juce::Graphics::ScopedSaveState keep (g);
    fillRuns (g, area, shade, byRows);
}

void fillGradient (juce::Graphics& g, const juce::Path& path, const juce::ColourGradient& gradient)
{
    if (linesUp (gradient))
        return fillShaded (g, path, shadeOf (gradient), vertical (gradient));
    g.setGradientFill (gradient);
    g.fillPath (path);
}

void fillGradient (juce::Graphics& g, juce::Rectangle<float> area, const juce::ColourGradient& gradient)
{
    if (linesUp (gradient))
        return fillShaded (g, area, shadeOf (gradient), vertical (gradient));
    g.setGradientFill (gradient);
    g.fillRect (area);
}

} // namespace reverb::ui
