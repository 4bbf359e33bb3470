#include "editor/window/HeaderButtons.h"

#include "appkit/Look.h"

#include <cmath>

namespace reverb::ui
{
void clickOnRelease (const juce::Component& button, const juce::MouseEvent& e, const std::function<void()>& onClick)
{
    if (button.getLocalBounds().contains (e.getPosition()) && onClick)
        onClick();
}

//==============================================================================
HeaderButton::HeaderButton() { setMouseCursor (juce::MouseCursor::PointingHandCursor); }

HeaderButton::~HeaderButton() = default;

void HeaderButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void HeaderButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void HeaderButton::mouseUp (const juce::MouseEvent& e) { clickOnRelease (*this, e, onClick); }

//==============================================================================
juce::Path GearButton::gearPath (juce::Rectangle<float> bounds)
{
    const auto centre = bounds.getCentre();
    const float outer = std::min (bounds.getWidth(), bounds.getHeight()) * 0.34f;
    const float inner = outer * 0.72f;
    const auto at = [centre] (float angle, float radius) {
        return juce::Point<float> (centre.x + std::sin (angle) * radius, centre.y - std::cos (angle) * radius);
    };

    juce::Path path;
    for (int i = 0; i < 16; ++i)
    {
        const float a = (float)i * juce::MathConstants<float>::twoPi / 16.0f;
        const float radius = i % 2 == 0 ? outer : inner;
        if (i == 0)
            path.startNewSubPath (at (a, radius));
        else
            path.lineTo (at (a, radius));
        path.lineTo (at (a + juce::MathConstants<float>::pi / 8.0f, radius));
    }
    path.closeSubPath();

    const float hole = 0.64f * outer;
    path.addEllipse (centre.x - hole / 2.0f, centre.y - hole / 2.0f, hole, hole);
    path.setUsingNonZeroWinding (false);
    return path;
}

void GearButton::paint (juce::Graphics& g)
{
    g.setColour (hovered ? palette::text : palette::textDim);
    g.fillPath (gearPath (getLocalBounds().toFloat()));
}

//==============================================================================
void PowerButton::paint (juce::Graphics& g)
{
    const auto centre = getLocalBounds().toFloat().getCentre();
    const float r = (float)std::min (getWidth(), getHeight()) * 0.3f;

    if (on)
    {
        const float halo = 3.2f * r;
        g.setColour (atAlpha (palette::warn, hovered ? 0.22 : 0.16));
        g.fillEllipse (centre.x - halo / 2.0f, centre.y - halo / 2.0f, halo, halo);
    }

    juce::Path symbol;
    symbol.addCentredArc (centre.x, centre.y, r, r, 0.0f, 0.7f, juce::MathConstants<float>::twoPi - 0.7f, true);
    symbol.startNewSubPath (centre.x, centre.y - 1.15f * r);
    symbol.lineTo (centre.x, centre.y - 0.15f * r);

    if (on)
        g.setColour (hovered ? brightened (palette::warn, 0.25) : palette::warn);
    else
        g.setColour (hovered ? palette::text : palette::textDim);

    g.strokePath (symbol, juce::PathStrokeType (1.7f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace reverb::ui
