#include "editor/window/SettingRow.h"

#include "appkit/Look.h"

#include <algorithm>

namespace reverb::ui
{
RowTrack RowTrack::forRow (float x0, float length, int height)
{
    RowTrack t;
    t.x0 = x0;
    t.length = length;
    const int below = std::max (height - 8, 0);
    const int strip = std::min (below, 16);
    t.stripHeight = (float)strip;
    t.trackY = 4.0f + (float)strip + (float)(below - strip - 4) / 2.0f;
    return t;
}

void RowTrack::draw (juce::Graphics& g, float position, juce::Colour fill) const
{
    g.setColour (palette::bgWell);
    g.fillRoundedRectangle (x0, trackY, length, 4.0f, 2.0f);
    g.setColour (fill);
    g.fillRoundedRectangle (x0, trackY, std::max (position * length, 0.0f), 4.0f, 2.0f);
    g.setColour (palette::text);
    g.fillEllipse (x0 + position * length - 5.0f, trackY - 3.0f, 10.0f, 10.0f);
}

// Not triggered by a click: the menu stays open while the row is dragged.
SettingRow::SettingRow (juce::String text, std::function<float()> get, std::function<void (float)> set,
                        std::function<juce::String()> shown, float fallback)
    : juce::PopupMenu::CustomComponent (false), label (std::move (text)), position (std::move (get)),
      setPosition (std::move (set)), valueText (std::move (shown)), defaultPosition (fallback)
{}

SettingRow::~SettingRow() = default;

void SettingRow::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void SettingRow::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

float SettingRow::positionAt (int x) const
{
    const int length = std::max (getWidth() - 2 * sliderRowInset, 0);
    return std::clamp ((float)(x - sliderRowInset) / (float)std::max (1, length), 0.0f, 1.0f);
}

void SettingRow::mouseDown (const juce::MouseEvent& e)
{
    if (setPosition)
        setPosition (positionAt (e.getPosition().x));
    repaint();
}

void SettingRow::mouseDoubleClick (const juce::MouseEvent&)
{
    if (setPosition)
        setPosition (defaultPosition);
    repaint();
}

void SettingRow::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = 300;
    idealHeight = sliderRowHeight;
}

void SettingRow::paint (juce::Graphics& g)
{
    const auto track =
        RowTrack::forRow ((float)sliderRowInset, (float)std::max (getWidth() - 2 * sliderRowInset, 0), getHeight());
    const auto strip = track.strip();

    g.setFont (textFont (13.0f));
    g.setColour (hovered ? palette::text : palette::textDim);
    g.drawText (label, strip, juce::Justification::centredLeft, true);
    g.setColour (palette::text);
    g.drawText (valueText ? valueText() : juce::String(), strip, juce::Justification::centredRight, true);

    track.draw (g, position ? position() : 0.0f, palette::accentLight);
}
} // namespace reverb::ui
