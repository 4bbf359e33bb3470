#pragma once

// Comparing pictures that may round differently by a level or two where a
// stale or missing part differs by far more.

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdlib>

namespace testing_support
{
// The largest difference of the two colours' red, green and blue.
inline int channelDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()) });
}

// How many pixels of two pictures of the same size differ by more than level.
inline int pixelsApart (const juce::Image& a, const juce::Image& b, int level)
{
    int apart = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            apart += channelDistance (a.getPixelAt (x, y), b.getPixelAt (x, y)) > level ? 1 : 0;
    return apart;
}

// The largest channel distance between two pictures of the same size.
inline int worstDistance (const juce::Image& a, const juce::Image& b)
{
    int worst = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            worst = std::max (worst, channelDistance (a.getPixelAt (x, y), b.getPixelAt (x, y)));
    return worst;
}
} // namespace testing_support
