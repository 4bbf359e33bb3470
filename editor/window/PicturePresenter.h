#pragma once

// Puts parts of the graph's picture straight into its window on the
// display, without a repaint through the framework. A framework repaint
// clears each area of its back buffer, draws the RGB picture into it pixel
// by pixel and only then sends it: for the graph's few thousand changed
// pixels thirty times a second that costs more than drawing them. Here the
// changed pixels are copied into a shared-memory image in the window's own
// pixel format, which is sent as it is.
//
// It declines, and the graph repaints as before, whenever the framework's
// drawing could differ: no window, no shared memory or another pixel format,
// a picture that does not fall on whole window pixels, the graph cut by its
// parents, or anything painted over it. Without X11 it always declines.
// Message thread only.

#include "editor/graph/SpectrumView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace reverb::ui
{
class PicturePresenter : public SpectrumView::Presenter
{
public:
    PicturePresenter();
    ~PicturePresenter() override;

    bool ready (const juce::Component& view, const juce::Image& picture, float scale) override;
    void copy (const juce::Image::BitmapData& picture, int y, int x0, int x1) noexcept override;
    void show (const juce::RectangleList<int>& areas) override;

    // How often areas went straight to the screen.
    int framesShown() const noexcept { return shown; }

    // Whether anything of the window's other components is painted over
    // the area (the top-level component's units) of that component, its
    // parents cut it, or it or a parent is drawn see-through or with an
    // effect.
    static bool coveredOrCut (const juce::Component& component, juce::Rectangle<float> area);

    // Where the component's picture at that scale falls in its window's
    // pixels: its top-left pixel, or nothing when not on whole pixels.
    static std::optional<juce::Point<int>> pixelOrigin (const juce::Component& component, float scale);

private:
    struct Target;
    std::unique_ptr<Target> target;
    juce::Point<int> origin;
    int shown = 0;

    JUCE_DECLARE_NON_COPYABLE (PicturePresenter)
};
} // namespace reverb::ui
