#pragma once

// The rows of each pixel column of a picture that must be drawn again, as
// a few disjoint intervals per column. They are kept in layers that hold at
// most one interval of each column, so that a layer can be drawn column by
// column in one pass, and no pixel is in two layers.

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

namespace reverb::ui
{
class ColumnSpans
{
public:
    // Neighbouring columns with the same rows: what is copied row by row.
    struct Run
    {
        int x0, x1, from, to;
    };
    struct Layer
    {
        std::vector<int> from, to; // per column of the picture; from == to where there is none
        juce::Rectangle<int> bounds;
        std::vector<Run> runs; // the same, left to right, without empty columns
    };

    // From rectangles (pixels; they may overlap) in a picture of that size.
    void build (const std::vector<juce::Rectangle<int>>& areas, juce::Rectangle<int> picture);

    int layerCount() const noexcept { return used; }
    const Layer& layer (int k) const noexcept { return layers[(std::size_t)k]; }

private:
    static void findRuns (Layer& layer);

    std::vector<std::vector<std::pair<int, int>>> columns;
    std::vector<int> touched;
    std::vector<Layer> layers;
    int used = 0;
};
} // namespace reverb::ui
