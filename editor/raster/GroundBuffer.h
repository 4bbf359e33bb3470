#pragma once

// A picture kept at the device's pixel scale in two layers: a base that is
// painted again only when it is invalidated (or the size or scale changes),
// and a top layer drawn over a copy of the base whenever its revision
// changes. The pictures are RGB images: the framework copies them into the
// window three times faster than ARGB ones, and others may copy their pixels.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>

namespace reverb::ui
{
class GroundBuffer
{
public:
    using Painter = std::function<void (juce::Graphics&)>;

    void invalidateBase() noexcept { baseValid = false; }

    // The picture of a component of the given size at the pixel scale,
    // painting what is out of date first. Without a top painter, the base.
    const juce::Image& picture (float scale, juce::Rectangle<int> bounds, const Painter& paintBase,
                                const Painter& paintTop, std::uint64_t topRevision);

    // The picture that a call to picture() with these would give without
    // painting anything; null when it would paint.
    const juce::Image* current (float scale, juce::Rectangle<int> bounds, bool withTop,
                                std::uint64_t topRevision) const noexcept;

    // The image's size for a component of the given size at a pixel scale.
    static juce::Rectangle<int> pixelSize (juce::Rectangle<int> bounds, float scale);

    // How often the base was painted.
    int baseRenders() const noexcept { return renders; }
    // Changes whenever the picture was painted again (base or top).
    std::uint64_t version() const noexcept { return paints; }

private:
    juce::Image base, composed;
    float scale = 0.0f;
    bool baseValid = false, composedValid = false;
    std::uint64_t revision = 0;
    int renders = 0;
    std::uint64_t paints = 0;
};

} // namespace reverb::ui
