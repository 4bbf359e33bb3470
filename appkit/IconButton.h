#pragma once

// A flat button that draws one vector icon, designed in a 24 x 24 square:
// kind 8 enters full screen, kind 9 leaves it. Clicks, tooltips and
// enabling are the framework button's.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace quorvane::appkit
{

class IconButton : public juce::Button
{
public:
    static constexpr int enterFullScreen = 8;
    static constexpr int leaveFullScreen = 9;

    explicit IconButton (int kind);

    // The owner may replace the colour and repaint.
    std::uint32_t iconColour = 0xFFC0C0C8;

    int getKind() const noexcept { return kind; }

    // The icon's outline in its 24 x 24 design square.
    static juce::Path iconPath (int kind);

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool pressed) override;

private:
    const int kind;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};

} // namespace quorvane::appkit
