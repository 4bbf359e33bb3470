#pragma once

// Fills with vertical or horizontal gradients as runs of solid colour, one
// per device row or column whose colour differs from the last: the software
// renderer blends solid runs several times faster than it evaluates a
// gradient per pixel, and the picture is the same.

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace reverb::ui
{
// The colour of the row (or column) at a coordinate.
using Shade = std::function<juce::Colour (float coordinate)>;

// The shade of a vertical or horizontal gradient, composed over beneath as
// if beneath were painted first.
Shade shadeOf (const juce::ColourGradient& gradient, juce::Colour beneath = juce::Colours::transparentBlack);

// Fills the path or the rectangle row by row, or column by column.
void fillShaded (juce::Graphics& g, const juce::Path& path, const Shade& shade, bool byRows = true);
void fillShaded (juce::Graphics& g, juce::Rectangle<float> area, const Shade& shade, bool byRows = true);

// The same for a gradient that is vertical or horizontal (any other one is
// handed to the framework as it is).
void fillGradient (juce::Graphics& g, const juce::Path& path, const juce::ColourGradient& gradient);
void fillGradient (juce::Graphics& g, juce::Rectangle<float> area, const juce::ColourGradient& gradient);

} // namespace reverb::ui
