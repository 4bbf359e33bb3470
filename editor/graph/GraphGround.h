#pragma once

// The response graph's background: the lit well with its grain, the grid of
// frequencies and levels and their labels. Painted into a buffered image,
// so it is drawn again only when the size, the axes or the colours change.

#include "editor/graph/GraphGeometry.h"
#include "editor/graph/GraphScheme.h"

#include <juce_graphics/juce_graphics.h>

namespace reverb::ui
{
// The grain tiled over the well: 256 x 256 pixels of faint light and dark
// dots, made once.
const juce::Image& groundNoise();

// Paints the whole ground; colours is the view's second colour set.
void paintGround (juce::Graphics& g, const GraphLayout& layout, const FrequencyGrid& grid, const GraphScheme& colours);

} // namespace reverb::ui
