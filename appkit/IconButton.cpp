#include "appkit/IconButton.h"

namespace quorvane::appkit
{
namespace
{
// Each bracket is one open sub-path of three points.
void addBracket (juce::Path& path, float x0, float y0, float x1, float y1, float x2, float y2)
{
    path.startNewSubPath (x0, y0);
    path.lineTo (x1, y1);
    path.lineTo (x2, y2);
}
} // namespace

IconButton::IconButton (int kindToDraw) : juce::Button ("icon"), kind (kindToDraw)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // As the top bar's own buttons: a click leaves the keyboard where it was,
    // so that Return does not press the button later.
    setWantsKeyboardFocus (false);
}

// An unknown kind gives an empty path, so only the plate can appear.
juce::Path IconButton::iconPath (int iconKind)
{
    juce::Path path;
    if (iconKind == enterFullScreen)
    {
        // The corners lie at 4 and 20 with arms 4.5 long pointing inwards, here from (4, 4) to (4,
        // 8.5) and (8.5, 4). The other icon has its corners at 8.5 and 15.5 and the arms point
        // outwards.
        addBracket (path, 4.0f, 8.5f, 4.0f, 4.0f, 8.5f, 4.0f);
        addBracket (path, 4.0f, 15.5f, 4.0f, 20.0f, 8.5f, 20.0f);
        addBracket (path, 20.0f, 8.5f, 20.0f, 4.0f, 15.5f, 4.0f);
        addBracket (path, 20.0f, 15.5f, 20.0f, 20.0f, 15.5f, 20.0f);
    }
    else if (iconKind == leaveFullScreen)
    {
        addBracket (path, 8.5f, 4.0f, 8.5f, 8.5f, 4.0f, 8.5f);
        addBracket (path, 8.5f, 20.0f, 8.5f, 15.5f, 4.0f, 15.5f);
        addBracket (path, 15.5f, 4.0f, 15.5f, 8.5f, 20.0f, 8.5f);
        addBracket (path, 15.5f, 20.0f, 15.5f, 15.5f, 20.0f, 15.5f);
    }
    return path;
}

void IconButton::paintButton (juce::Graphics& g, bool highlighted, bool pressed)
{
    const auto bounds = getLocalBounds().toFloat();
    const float x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    if (highlighted || pressed)
    {
        // Highlighted wins over pressed, so the weaker tint shows only for a press without
        // highlight.
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (highlighted ? 0x1E : 0x14)));
        g.fillRoundedRectangle ({ x + 1.0f, y + 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f) }, 4.0f);
    }

    // A fifth of the shorter side is left free all round: a 100 by 40 button gives a margin of 8
    // and an area of 84 by 24, where the icon keeps its proportions and sits centred at 24 by 24.
    const float s = juce::jmin (w, h) * 0.2f;
    const juce::Rectangle<float> area (x + s, y + s, juce::jmax (w - 2.0f * s, 0.0f), juce::jmax (h - 2.0f * s, 0.0f));
    if (area.isEmpty())
        return;

    const float alpha = ! isEnabled() ? 0.35f : (highlighted ? 1.0f : 0.82f);
    const juce::Colour colour (iconColour);
    // Multiplying keeps any transparency that iconColour already has.
    g.setColour (colour.withMultipliedAlpha (alpha));

    const auto fit = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                         .getTransformToFit ({ 0.0f, 0.0f, 24.0f, 24.0f }, area);
    // The path is scaled before it is stroked, so the line stays 2 units wide at any button size.
    auto path = iconPath (kind);
    path.applyTransform (fit);
    g.strokePath (path, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

} // namespace quorvane::appkit
