#include "editor/window/SetupRow.h"

#include "appkit/Look.h"
#include "editor/window/SettingRow.h"

#include <algorithm>

namespace reverb::ui
{
// Not triggered by a click: the menu stays open while the row is dragged.
SetupRow::SetupRow (params::Handle h, juce::String text, juce::Colour c, std::function<bool()> shown,
                    std::function<void (bool)> show)
    : juce::PopupMenu::CustomComponent (false), handle (std::move (h)), label (std::move (text)), colour (c),
      isShown (std::move (shown)), setShown (std::move (show))
{}

SetupRow::~SetupRow() = default;

juce::Rectangle<int> SetupRow::switchBox() const { return { sliderRowInset, getHeight() / 2 - 8, 16, 16 }; }

bool SetupRow::inSwitch (juce::Point<int> p) const
{
    const int middle = getHeight() / 2;
    return hasSwitch() && p.x >= 8 && p.x <= 31 && p.y >= middle - 12 && p.y < middle + 12;
}

float SetupRow::trackStart() const
{
    const int length = std::max (getWidth() - 2 * sliderRowInset, 0);
    return (float)sliderRowInset + (hasSwitch() ? (float)std::min (length, 26) : 0.0f);
}

float SetupRow::trackLength() const
{
    const int length = std::max (getWidth() - 2 * sliderRowInset, 0);
    return (float)(length - (hasSwitch() ? std::min (length, 26) : 0));
}

void SetupRow::mouseMove (const juce::MouseEvent& e)
{
    const bool over = inSwitch (e.getPosition());
    if (over != boxHover)
    {
        boxHover = over;
        repaint();
    }
}

void SetupRow::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void SetupRow::mouseExit (const juce::MouseEvent&)
{
    hovered = boxHover = false;
    repaint();
}

void SetupRow::mouseDown (const juce::MouseEvent& e)
{
    if (inSwitch (e.getPosition()))
    {
        if (setShown)
            setShown (! isShown());
        repaint();
        return;
    }
    dragging = true;
    handle.beginGesture();
    setFromMouse (e.getPosition().x);
}

void SetupRow::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        setFromMouse (e.getPosition().x);
}

void SetupRow::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;
    dragging = false;
    handle.endGesture();
    repaint();
}

void SetupRow::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (inSwitch (e.getPosition()))
        return;
    handle.beginGesture();
    handle.setNormalised (handle.toNormalised (handle.toReal (handle.normalisedDefault())));
    handle.endGesture();
    repaint();
}

void SetupRow::setFromMouse (int x)
{
    const float length = trackLength();
    handle.setNormalised (std::clamp (((float)x - trackStart()) / (length < 2.0f ? 1.0f : length), 0.0f, 1.0f));
    repaint();
}

void SetupRow::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = 330;
    idealHeight = sliderRowHeight;
}

void SetupRow::paint (juce::Graphics& g)
{
    if (hasSwitch())
    {
        const bool shown = isShown();
        const auto box = switchBox().toFloat();
        g.setColour (shown ? atAlpha (colour, 0.25) : palette::bgWell);
        g.fillRoundedRectangle (box, 3.0f);
        const auto edge = shown ? colour : palette::accentEdge;
        g.setColour (boxHover ? brightened (edge, 0.4) : edge);
        g.drawRoundedRectangle (box, 3.0f, 1.0f);

        if (shown)
        {
            const float b = (float)(getHeight() / 2 - 8);
            juce::Path tick;
            tick.startNewSubPath (15.5f, b + 8.0f);
            tick.lineTo (18.0f, b + 12.0f);
            tick.lineTo (24.5f, b + 4.0f);
            g.setColour (palette::text);
            g.strokePath (tick,
                          juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    }

    const auto track = RowTrack::forRow (trackStart(), trackLength(), getHeight());
    const auto strip = track.strip();
    g.setFont (textFont (13.0f));
    g.setColour (hovered || dragging ? palette::text : palette::textDim);
    g.drawText (label, strip, juce::Justification::centredLeft, true);
    g.setColour (palette::text);
    g.drawText (handle.valueText(), strip, juce::Justification::centredRight, true);

    track.draw (g, handle.normalised(), colour);
}
} // namespace reverb::ui
