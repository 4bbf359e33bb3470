#pragma once

// The four tabs under the header that select the reverb's mode. The
// parameter is the truth: the bar repaints whenever it differs from what
// was painted last. The tab under the mouse glows, driven by tick.

#include "editor/shared/ParameterHandle.h"
#include "editor/shared/TipParts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace reverb::ui
{
class ModeBar : public juce::Component, public TipParts
{
public:
    explicit ModeBar (params::Handle mode);
    ~ModeBar() override;

    // Each tab in its mode's colour instead of warn for the selected one and
    // accent for the others.
    bool colourful = false;
    void setColourful (bool on);

    // The animation step: the editor's refresh calls it, and every click.
    void tick();

    // The tab under x, or -1 outside the four tabs.
    int tabAt (float x) const;
    int tabWidth() const;
    float glowOf (int tab) const { return glow[(size_t)tab]; }
    int hoveredTab() const noexcept { return hover; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    juce::String tip (juce::Point<float> point) override;

private:
    int currentMode() const;
    void paintTab (juce::Graphics&, int tab, bool selected);

    params::Handle mode;
    float shownValue = -1.0f;
    int hover = -1;
    std::array<float, 4> glow {};

    JUCE_DECLARE_NON_COPYABLE (ModeBar)
};

} // namespace reverb::ui
