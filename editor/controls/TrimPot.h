#pragma once

// A small knob of the footer's middle row. It turns only while Alt or Ctrl
// is held (many Linux desktops take Alt-drag and Alt-wheel for themselves),
// so casual clicks never move it; a double-click resets it. While touched it
// tells the footer its name and value.

#include "editor/controls/ControlGestures.h"
#include "editor/shared/ParameterHandle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace reverb::ui
{
class TrimPot : public juce::Component, public juce::SettableTooltipClient
{
public:
    TrimPot (params::Handle handle, const juce::String& title, juce::Colour colour);

    // (name, value text, active): what the footer shows while the pot is touched.
    std::function<void (const juce::String&, const juce::String&, bool)> onReport;

    // The pointer dot's colour; the owner repaints after changing it.
    juce::Colour colour;

    // Repaints when the value changed since the last paint, and keeps the
    // footer's report current while hovered or dragged.
    void refresh();
    void report (bool active);

    const params::Handle& getHandle() const noexcept { return handle; }
    const juce::String& getTitle() const noexcept { return title; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

private:
    params::Handle handle;
    juce::String title;
    float shownValue = -1.0f;
    HandleDrag drag;
    bool hover = false;

    JUCE_DECLARE_NON_COPYABLE (TrimPot)
};

} // namespace reverb::ui
