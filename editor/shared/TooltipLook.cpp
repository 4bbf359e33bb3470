#include "editor/shared/TooltipLook.h"

#include "appkit/Look.h"

#include <cmath>

namespace reverb::ui
{
namespace
{
constexpr float maxTextWidth = 300.0f;
constexpr int padX = 9, padY = 6;
constexpr float corner = 5.0f;

// x when the box fits from there, else pushed back inside the area.
int clampInto (int start, int areaStart, int areaLength, int length)
{
    if (start < areaStart)
        return areaStart;
    return juce::jmin (start, areaStart + juce::jmax (areaLength - length, 0));
}
} // namespace

juce::TextLayout tooltipLayout (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString string;
    string.setJustification (juce::Justification::topLeft);
    string.setWordWrap (juce::AttributedString::byWord);
    string.append (text, textFont (13.0f), colour);

    juce::TextLayout layout;
    layout.createLayout (string, maxTextWidth);
    return layout;
}

juce::Rectangle<int> TooltipLook::getTooltipBounds (const juce::String& text, juce::Point<int> position,
                                                    juce::Rectangle<int> area)
{
    const auto layout = tooltipLayout (text, juce::Colours::white);
    const int w = (int)std::ceil (layout.getWidth() + 2 * padX);
    const int h = (int)std::ceil (layout.getHeight() + 2 * padY);

    // Away from the nearer edges: right of and below the pointer in the
    // upper left, left of and above it in the lower right.
    const int x = position.x > area.getX() + area.getWidth() / 2 ? position.x - w - 12 : position.x + 24;
    const int y = position.y > area.getY() + area.getHeight() / 2 ? position.y - h - 6 : position.y + 6;

    return { clampInto (x, area.getX(), area.getWidth(), w), clampInto (y, area.getY(), area.getHeight(), h),
             juce::jmin (area.getWidth(), w), juce::jmin (area.getHeight(), h) };
}

void TooltipLook::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto w = (float)width, h = (float)height;

    g.setColour (palette::bgRaised);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);

    g.setColour (palette::accentEdge);
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), corner, 1.0f);

    tooltipLayout (text, palette::text)
        .draw (g, { (float)padX, (float)padY, juce::jmax (w - 2 * padX, 0.0f), juce::jmax (h - 2 * padY, 0.0f) });
}

} // namespace reverb::ui
