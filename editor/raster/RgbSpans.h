#pragma once

// Blending premultiplied colour over runs of an RGB image's bytes, written
// as plain byte loops that the compiler turns into vector code: the same
// result as the framework's per-pixel blend, several times faster.

#include <juce_graphics/juce_graphics.h>

namespace reverb::ui::rgb
{
// The three bytes of a colour in the order of an RGB image's pixel.
void pixelBytes (juce::PixelARGB colour, juce::uint8* out) noexcept;

// One premultiplied colour over count pixels from row.
void blendSolid (juce::uint8* row, int count, juce::PixelARGB colour) noexcept;

// Per byte: the premultiplied source byte and the source pixel's alpha.
void blendBytes (juce::uint8* dest, const juce::uint8* source, const juce::uint8* alpha, int bytes) noexcept;

} // namespace reverb::ui::rgb
