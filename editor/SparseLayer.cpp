#include "editor/SparseLayer.h"

#include "editor/RgbSpans.h"

#include <algorithm>

namespace reverb::ui
{
namespace
{
// Transparent gaps shorter than this join the runs around them: blending a
// transparent pixel changes nothing, and fewer runs cost less.
constexpr int joinGap = 8;
} // namespace

juce::Image& SparseLayer::begin (juce::Rectangle<int> size)
{
    if (image.isNull() || image.getBounds() != size)
        image = juce::Image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true, juce::SoftwareImageType());
    else
        image.clear (image.getBounds());
    runs.clear();
    return image;
}

void SparseLayer::finish()
{
    runs.clear();
    colourBytes.clear();
    alphaBytes.clear();
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < data.height; ++y)
    {
        const auto* row = reinterpret_cast<const juce::uint32*> (data.getLinePointer (y));
        int x = 0;
        while (x < data.width)
        {
            while (x < data.width && row[x] == 0)
                ++x;
            if (x == data.width)
                break;
            const int start = x;
            int end = x;
            while (x < data.width)
            {
                if (row[x] != 0)
                    end = ++x;
                else if (x - end >= joinGap)
                    break;
                else
                    ++x;
            }
            runs.push_back ({ y, start, end, colourBytes.size() });
            for (int k = start; k < end; ++k)
            {
                const auto pixel = reinterpret_cast<const juce::PixelARGB*> (row)[k];
                juce::uint8 bytes[3];
                rgb::pixelBytes (pixel, bytes);
                colourBytes.insert (colourBytes.end(), bytes, bytes + 3);
                alphaBytes.insert (alphaBytes.end(), 3, pixel.getAlpha());
            }
        }
    }
}

void SparseLayer::composeOnto (juce::Image::BitmapData& target, juce::Rectangle<int> area) const
{
    if (image.isNull() || image.getWidth() != target.width || image.getHeight() != target.height)
        return;
    // finish adds runs from top to bottom, which the binary search relies on.
    auto run = std::lower_bound (runs.begin(), runs.end(), area.getY(), [] (const Run& r, int y) { return r.y < y; });
    for (; run != runs.end() && run->y < area.getBottom(); ++run)
    {
        const int x0 = std::max (run->x0, area.getX()), x1 = std::min (run->x1, area.getRight());
        if (x1 <= x0)
            continue;
        // A run from 5 to 16 cut by an area that starts at 8 skips 9 bytes and blends 24.
        const auto skip = (std::size_t) (x0 - run->x0) * 3;
        rgb::blendBytes (target.getPixelPointer (x0, run->y), colourBytes.data() + run->offset + skip,
                         alphaBytes.data() + run->offset + skip, (x1 - x0) * 3);
    }
}

} // namespace reverb::ui
