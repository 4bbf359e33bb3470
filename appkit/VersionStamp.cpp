#include "appkit/VersionStamp.h"

#include "appkit/TrackedText.h"
#include "appkit/Version.h"

namespace quorvane::appkit
{
namespace
{
const char* const newerTooltip = "A newer release is available. Click for version and updates";
const char* const plainTooltip = "Version, build stamp and updates";

juce::String fromStd (const std::string& s) { return juce::String::fromUTF8 (s.data(), static_cast<int> (s.size())); }
} // namespace

VersionStamp::VersionStamp (UpdateChecker& c, const juce::String& format) : checker (c)
{
    const auto running = checker.getConfig().currentVersion.trim().toStdString();
    shortText = fromStd (stampVersion (running));
    fullText = shortText + juce::String::fromUTF8 (" \xC2\xB7 ") + format;

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    newerKnown = checker.isNewerKnown();
    setTooltip (newerKnown ? newerTooltip : plainTooltip);
}

juce::Font VersionStamp::font() const
{
    return typeface != nullptr ? juce::Font (typeface).withHeight (fontHeight) : juce::Font (fontHeight);
}

float VersionStamp::preferredWidth (const juce::String& text) const
{
    float width = reverb::ui::textWidth (font(), text);
    // Tracking goes between neighbours, so five characters get four gaps: at a tracking of 0.1
    // that adds 4 * 0.1 * 11 = 4.4 pixels.
    if (text.length() >= 2)
        width += static_cast<float> (text.length() - 1) * tracking * fontHeight;
    return width;
}

juce::String VersionStamp::shownText() const
{
    // With the dot showing, a stamp 100 pixels wide uses the full text if it needs 87 or less.
    const float room = static_cast<float> (newerKnown ? getWidth() - dotRoom : getWidth());
    return room >= preferredWidth (fullText) ? fullText : shortText;
}

void VersionStamp::paint (juce::Graphics& g)
{
    const auto text = shownText();
    auto area = getLocalBounds().toFloat();

    if (newerKnown)
    {
        const int tw = juce::roundToInt (preferredWidth (text));
        // The left edge moves to where the right-aligned text begins, because the dot is placed
        // from it, 9 to 3 pixels further left. The jmin stops text wider than the stamp from
        // pushing that edge below zero.
        area = area.withLeft (area.getRight() - static_cast<float> (juce::jmin (getWidth(), tw)));
        g.setColour (dotColour);
        g.fillEllipse (area.getX() - 9.0f, static_cast<float> (getHeight()) / 2.0f - 3.0f, 6.0f, 6.0f);
    }

    g.setColour (isMouseOver() ? hoverColour : normalColour);
    reverb::ui::drawTracked (g, text, area, font(), tracking, juce::Justification::centredRight);
}

void VersionStamp::mouseUp (const juce::MouseEvent& e)
{
    if (onClick && getLocalBounds().contains (e.getPosition()))
        onClick();
}

void VersionStamp::poll()
{
    const bool known = checker.isNewerKnown();
    if (known != newerKnown)
        showNewer (known);
}

void VersionStamp::showNewer (bool known)
{
    newerKnown = known;
    setTooltip (known ? newerTooltip : plainTooltip);
    // The flag is already updated here, so a parent that asks isNewerShown while laying out gets
    // the new answer.
    if (auto* parent = getParentComponent())
        parent->resized();
    repaint();
}

} // namespace quorvane::appkit
