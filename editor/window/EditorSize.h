#pragma once

// The size rules of the editor window. Its content is laid out on a canvas
// 600 units high and 1280 to 1700 units wide (the design width) and scaled
// as a whole to the window's height, so every window size keeps between
// 1280 and 1700 pixels of width per 600 pixels of height.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace reverb
{
struct EditorSize
{
    int width = 0;
    int height = 0;

    bool operator== (const EditorSize& other) const noexcept { return width == other.width && height == other.height; }
    bool operator!= (const EditorSize& other) const noexcept { return ! operator== (other); }
};

namespace editorsize
{
constexpr int canvasHeight = 600;
constexpr int minDesignWidth = 1280;
constexpr int maxDesignWidth = 1700;
constexpr int minHeight = 450;  // zoom 75 %
constexpr int maxHeight = 1200; // zoom 200 %
constexpr double minScale = 0.75;
constexpr double maxScale = 2.0;
} // namespace editorsize

// The height clamped to 450 … 1200, the width into the design-width range at that height.
EditorSize constrainSize (EditorSize size);

// The pixel size of a stored zoom and design width.
EditorSize sizeFor (double scale, int designWidth);

// The size, constrained, shrunk into the area while keeping its design width
// as far as the limits allow. An empty area leaves it as constrained; when
// not even 450 pixels of height fit, the result can exceed the area.
EditorSize fitSize (EditorSize size, EditorSize area);

// The canvas width for a window size: the width per 600 units of height,
// clamped to the design-width range.
int designWidthFor (EditorSize size);

// The editor's constrainer: a host's or the user's resize keeps the size
// rules; in full screen any screen size fits itself.
class Aspect : public juce::ComponentBoundsConstrainer
{
public:
    std::function<bool()> fullScreen;

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                      const juce::Rectangle<int>& limits, bool stretchingTop, bool stretchingLeft,
                      bool stretchingBottom, bool stretchingRight) override;
};
} // namespace reverb
