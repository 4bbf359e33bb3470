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
    rowStart.assign ((std::size_t)data.height + 1, 0);
    for (int y = 0; y < data.height; ++y)
    {
        rowStart[(std::size_t)y] = runs.size();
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
    rowStart.back() = runs.size();
}

void SparseLayer::composeOnto (juce::Image::BitmapData& target, juce::Rectangle<int> area) const
{
    if (image.isNull() || image.getWidth() != target.width || image.getHeight() != target.height)
        return;
    area = area.getIntersection ({ target.width, target.height });
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        // A row's runs are ordered and apart: the first that ends right of the area's left edge.
        const auto end = runs.begin() + (std::ptrdiff_t)rowStart[(std::size_t)y + 1];
        auto run = std::upper_bound (runs.begin() + (std::ptrdiff_t)rowStart[(std::size_t)y], end, area.getX(),
                                     [] (int x, const Run& r) { return x < r.x1; });
        for (; run != end && run->x0 < area.getRight(); ++run)
        {
            const int x0 = std::max (run->x0, area.getX()), x1 = std::min (run->x1, area.getRight());
            const auto skip = (std::size_t) (x0 - run->x0) * 3;
            rgb::blendBytes (target.getPixelPointer (x0, y), colourBytes.data() + run->offset + skip,
                             alphaBytes.data() + run->offset + skip, (x1 - x0) * 3);
        }
    }
}

void SparseLayer::composeOnto (juce::Image::BitmapData& target, const ColumnSpans::Layer& spans) const
{
    if (image.isNull() || image.getWidth() != target.width || image.getHeight() != target.height)
        return;
    const auto area = spans.bounds.getIntersection ({ target.width, target.height });
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        // Most rows hold no run, and a row's runs and pieces are both
        // ordered and apart: one walk along the two.
        const auto end = runs.begin() + (std::ptrdiff_t)rowStart[(std::size_t)y + 1];
        auto run = runs.begin() + (std::ptrdiff_t)rowStart[(std::size_t)y];
        const auto* piece = spans.rowBegin (y);
        const auto* lastPiece = spans.rowEnd (y);
        if (run == end || piece == lastPiece)
            continue;
        run = std::upper_bound (run, end, piece->x0, [] (int x, const Run& r) { return x < r.x1; });
        while (run != end && piece != lastPiece)
        {
            const int x0 = std::max (run->x0, piece->x0), x1 = std::min (run->x1, piece->x1);
            if (x1 > x0)
            {
                const auto skip = (std::size_t) (x0 - run->x0) * 3;
                rgb::blendBytes (target.getPixelPointer (x0, y), colourBytes.data() + run->offset + skip,
                                 alphaBytes.data() + run->offset + skip, (x1 - x0) * 3);
            }
            if (run->x1 <= piece->x1)
                ++run;
            else
                ++piece;
        }
    }
}

} // namespace reverb::ui
