#include "editor/raster/SparseLayer.h"

#include "editor/raster/RgbSpans.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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
            // Transparent stretches are long: four pixels at a time.
            for (std::uint64_t pair[2] = {}; x + 4 <= data.width; x += 4)
            {
                std::memcpy (pair, row + x, sizeof (pair));
                if ((pair[0] | pair[1]) != 0)
                    break;
            }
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
            const auto offset = colourBytes.size();
            runs.push_back ({ y, start, end, offset });
            colourBytes.resize (offset + (std::size_t) (end - start) * 3);
            alphaBytes.resize (colourBytes.size());
            auto* colour = colourBytes.data() + offset;
            auto* alpha = alphaBytes.data() + offset;
            for (int k = start; k < end; ++k, colour += 3, alpha += 3)
            {
                const auto pixel = reinterpret_cast<const juce::PixelARGB*> (row)[k];
                rgb::pixelBytes (pixel, colour);
                alpha[0] = alpha[1] = alpha[2] = pixel.getAlpha();
            }
        }
    }
}

void SparseLayer::composeOnto (juce::Image::BitmapData& target, juce::Rectangle<int> area) const
{
    if (image.isNull() || image.getWidth() != target.width || image.getHeight() != target.height)
        return;
    auto run = std::lower_bound (runs.begin(), runs.end(), area.getY(), [] (const Run& r, int y) { return r.y < y; });
    for (; run != runs.end() && run->y < area.getBottom(); ++run)
    {
        const int x0 = std::max (run->x0, area.getX()), x1 = std::min (run->x1, area.getRight());
        if (x1 <= x0)
            continue;
        const auto skip = (std::size_t) (x0 - run->x0) * 3;
        rgb::blendBytes (target.getPixelPointer (x0, run->y), colourBytes.data() + run->offset + skip,
                         alphaBytes.data() + run->offset + skip, (x1 - x0) * 3);
    }
}

void SparseLayer::composeOnto (juce::Image::BitmapData& target, const ColumnSpans::Layer& spans) const
{
    for (const auto& span : spans.runs)
        composeOnto (target, juce::Rectangle<int>::leftTopRightBottom (span.x0, span.from, span.x1, span.to));
}

} // namespace reverb::ui
