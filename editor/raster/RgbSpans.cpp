#include "editor/raster/RgbSpans.h"

#include <algorithm>
#include <cstring>

namespace reverb::ui::rgb
{
namespace
{
// s over d with the source's alpha a: s + d * (256 - a) / 256, as the
// framework rounds it.
inline juce::uint8 over (juce::uint32 d, juce::uint32 s, juce::uint32 a) noexcept
{
    return (juce::uint8)std::min (255u, s + ((d * (256u - a)) >> 8));
}
} // namespace

void pixelBytes (juce::PixelARGB colour, juce::uint8* out) noexcept
{
    juce::PixelRGB pixel;
    pixel.setARGB (0, colour.getRed(), colour.getGreen(), colour.getBlue());
    std::memcpy (out, &pixel, 3);
}

void blendSolid (juce::uint8* row, int count, juce::PixelARGB colour) noexcept
{
    constexpr int chunk = 48; // whole pixels in whole vectors
    juce::uint8 pattern[chunk];
    pixelBytes (colour, pattern);
    for (int i = 3; i < chunk; ++i)
        pattern[i] = pattern[i - 3];
    const juce::uint32 a = colour.getAlpha();

    int bytes = count * 3, i = 0;
    for (; i + chunk <= bytes; i += chunk)
        for (int k = 0; k < chunk; ++k)
            row[i + k] = over (row[i + k], pattern[k], a);
    for (int k = 0; i < bytes; ++i, ++k)
        row[i] = over (row[i], pattern[k], a);
}

void blendBytes (juce::uint8* dest, const juce::uint8* source, const juce::uint8* alpha, int bytes) noexcept
{
    for (int i = 0; i < bytes; ++i)
        dest[i] = over (dest[i], source[i], alpha[i]);
}

} // namespace reverb::ui::rgb
