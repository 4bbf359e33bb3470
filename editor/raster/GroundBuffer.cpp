#include "editor/raster/GroundBuffer.h"

namespace reverb::ui
{
namespace
{
juce::Image opaqueImage (juce::Rectangle<int> size)
{
    juce::Image image (juce::Image::RGB, size.getWidth(), size.getHeight(), false, juce::SoftwareImageType());
    // A scale that does not divide the size leaves the last pixels partly
    // painted over black.
    image.clear (image.getBounds(), juce::Colours::black);
    return image;
}
} // namespace

juce::Rectangle<int> GroundBuffer::pixelSize (juce::Rectangle<int> bounds, float s)
{
    return { juce::jmax (1, juce::roundToInt ((float)bounds.getWidth() * s)),
             juce::jmax (1, juce::roundToInt ((float)bounds.getHeight() * s)) };
}

const juce::Image& GroundBuffer::picture (float s, juce::Rectangle<int> bounds, const Painter& paintBase,
                                          const Painter& paintTop, std::uint64_t topRevision)
{
    const auto size = pixelSize (bounds, s);
    if (s != scale || base.isNull() || base.getBounds() != size)
    {
        scale = s;
        base = opaqueImage (size);
        composed = {};
        baseValid = false;
    }

    if (! baseValid)
    {
        juce::Graphics bg (base);
        bg.addTransform (juce::AffineTransform::scale (s));
        paintBase (bg);
        baseValid = true;
        composedValid = false;
        ++renders;
        ++paints;
    }

    if (! paintTop)
        return base;

    if (composed.isNull())
        composed = opaqueImage (size);
    if (! composedValid || topRevision != revision)
    {
        juce::Graphics cg (composed);
        cg.drawImageAt (base, 0, 0);
        cg.addTransform (juce::AffineTransform::scale (s));
        paintTop (cg);
        revision = topRevision;
        composedValid = true;
        ++paints;
    }
    return composed;
}

const juce::Image* GroundBuffer::current (float s, juce::Rectangle<int> bounds, bool withTop,
                                          std::uint64_t topRevision) const noexcept
{
    if (s != scale || base.isNull() || base.getBounds() != pixelSize (bounds, s) || ! baseValid)
        return nullptr;
    if (! withTop)
        return &base;
    return ! composed.isNull() && composedValid && topRevision == revision ? &composed : nullptr;
}

} // namespace reverb::ui
