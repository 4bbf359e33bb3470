#include "editor/GroundBuffer.h"

namespace reverb::ui
{
namespace
{
juce::Image opaqueImage (juce::Rectangle<int> size)
{
    return juce::Image (juce::Image::RGB, size.getWidth(), size.getHeight(), false, juce::SoftwareImageType());
}
} // namespace

void GroundBuffer::draw (juce::Graphics& g, juce::Rectangle<int> bounds, const Painter& paintBase,
                         const Painter& paintTop, std::uint64_t topRevision)
{
    const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
    const juce::Rectangle<int> size (juce::jmax (1, juce::roundToInt ((float)bounds.getWidth() * s)),
                                     juce::jmax (1, juce::roundToInt ((float)bounds.getHeight() * s)));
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
    }

    const juce::Image* shown = &base;
    if (paintTop)
    {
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
        }
        shown = &composed;
    }

    g.setOpacity (1.0f);
    g.drawImageTransformed (*shown,
                            juce::AffineTransform::scale ((float)bounds.getWidth() / (float)shown->getWidth(),
                                                          (float)bounds.getHeight() / (float)shown->getHeight()));
}

} // namespace reverb::ui
