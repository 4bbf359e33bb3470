#include "editor/window/EditorSize.h"

#include <algorithm>
#include <cmath>

namespace reverb
{
using namespace editorsize;

namespace
{
int roundHalfAway (double v) { return (int)std::round (v); }
} // namespace

EditorSize constrainSize (EditorSize size)
{
    const int h = std::clamp (size.height, minHeight, maxHeight);
    // Whole-number arithmetic: the exact ceiling and floor of h / 600 × width.
    const int widest = h * maxDesignWidth / canvasHeight;
    const int narrowest = (h * minDesignWidth + canvasHeight - 1) / canvasHeight;
    const int w = size.width > widest ? widest : size.width < narrowest ? narrowest : size.width;
    return { w, h };
}

EditorSize sizeFor (double scale, int designWidth)
{
    const double s = std::clamp (scale, minScale, maxScale);
    const int d = std::clamp (designWidth, minDesignWidth, maxDesignWidth);
    return constrainSize ({ roundHalfAway (d * s), roundHalfAway (s * canvasHeight) });
}

EditorSize fitSize (EditorSize size, EditorSize area)
{
    auto r = constrainSize (size);
    const int aw = area.width, ah = area.height;
    if (aw <= 0 || ah <= 0 || (r.width <= aw && r.height <= ah))
        return r;

    const double ratio = r.width * (double)canvasHeight / r.height;
    const auto widthAt = [aw, ratio] (int h) { return std::min (aw, roundHalfAway (h * ratio / canvasHeight)); };

    int h = std::min (ah, r.height);
    r = constrainSize ({ widthAt (h), h });

    // Too wide even so: the tallest height at which the narrowest layout fits.
    if (r.width > aw)
        h = (int)std::floor (aw * (double)canvasHeight / minDesignWidth);

    h = std::max (h, minHeight);
    r = constrainSize ({ widthAt (h), h });

    while (r.width > aw && r.height > minHeight)
    {
        h = r.height - 1;
        r = constrainSize ({ widthAt (h), h });
    }
    return r;
}

int designWidthFor (EditorSize size)
{
    if (size.height <= 0)
        return minDesignWidth;
    const float k = (float)size.height / (float)canvasHeight;
    return std::clamp (juce::roundToInt ((float)size.width / k), minDesignWidth, maxDesignWidth);
}

void Aspect::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>&, const juce::Rectangle<int>&, bool,
                          bool, bool, bool)
{
    const EditorSize proposed { bounds.getWidth(), bounds.getHeight() };
    const auto size = fullScreen && fullScreen() ? fitSize (proposed, proposed) : constrainSize (proposed);
    bounds.setSize (size.width, size.height);
}
} // namespace reverb
