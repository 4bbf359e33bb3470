#pragma once

// A transparent picture that changes seldom, kept with the runs of its
// visible pixels: composing it over another image blends only those runs,
// not the whole area. Message thread only.

#include "editor/raster/ColumnSpans.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace reverb::ui
{
class SparseLayer
{
public:
    // A cleared image of the size to paint into; finish it with finish().
    juce::Image& begin (juce::Rectangle<int> size);
    // Finds the visible runs of what was painted.
    void finish();

    // Blends the picture over the pixels of an RGB image of the same size,
    // within the area.
    void composeOnto (juce::Image::BitmapData& target, juce::Rectangle<int> area) const;
    // The same within the rows of each column that a layer of spans holds.
    void composeOnto (juce::Image::BitmapData& target, const ColumnSpans::Layer& spans) const;

    std::size_t runCount() const noexcept { return runs.size(); }

private:
    struct Run
    {
        int y, x0, x1;
        std::size_t offset; // into the bytes below
    };
    juce::Image image;
    std::vector<Run> runs;
    std::vector<std::size_t> rowStart; // the first run of each row, and the end of the last

    // The runs' pixels as an RGB image orders them: premultiplied colour
    // bytes, and each pixel's alpha once for each of its bytes.
    std::vector<juce::uint8> colourBytes, alphaBytes;
};

} // namespace reverb::ui
