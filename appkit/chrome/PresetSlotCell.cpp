#include "appkit/chrome/PresetSlotCell.h"

#include "appkit/ColourRules.h"
#include "appkit/TrackedText.h"

namespace quorvane::appkit::chrome
{
using reverb::ui::atAlpha;

namespace
{
juce::String fromUtf8 (const std::string& s) { return juce::String::fromUTF8 (s.data(), static_cast<int> (s.size())); }

constexpr float markSize = 4.0f;
} // namespace

//==============================================================================
FlatItem::FlatItem (const ChromeTheme& t, float height, bool shorten) : theme (t), fontHeight (height), elide (shorten)
{}

juce::Font FlatItem::itemFont() const
{
    if (theme.typeface == nullptr)
        return juce::Font (fontHeight);
    return juce::Font (theme.typeface).withHeight (fontHeight);
}

float FlatItem::measure (const juce::String& label) const
{
    // Spacing counts between letters only: at height 12 and kerning 0.06, five letters add 4 *
    // 0.72 = 2.88. An empty label gives a slightly negative width, which the w > 0 checks in this
    // class absorb.
    const int glyphs = label.length();
    return reverb::ui::textWidth (itemFont(), label) + fontHeight * theme.kerning * static_cast<float> (glyphs - 1);
}

int FlatItem::preferredWidth (int extra) const { return juce::roundToInt (measure (getButtonText())) + extra; }

juce::String FlatItem::shownText() const
{
    const auto full = getButtonText();
    const auto width = static_cast<float> (getWidth());
    if (! elide || measure (full) <= width)
        return full;

    auto shortened = full;
    // Stops at the empty string, so an item narrower than the dots still shows "...".
    while (shortened.isNotEmpty() && measure (shortened + "...") > width)
        shortened = shortened.dropLastCharacters (1);
    return shortened + "...";
}

void FlatItem::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto colour = highlighted ? hoverText.value_or (theme.text) : idleText.value_or (theme.textDim);
    g.setColour (atAlpha (colour, isEnabled() ? 1.0 : 0.4));
    reverb::ui::drawTracked (g, shownText(), getLocalBounds().toFloat(), itemFont(), theme.kerning,
                             juce::Justification::centred);
}

//==============================================================================
StepArrow::StepArrow (const ChromeTheme& t, bool isNext)
    : juce::Button (isNext ? "Next preset" : "Previous preset"), theme (t), next (isNext)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (false);
}

void StepArrow::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto b = getLocalBounds().toFloat();
    const float cx = b.getCentreX(), cy = b.getCentreY();
    // The sign turns the chevron round: with -2.6 the ends lie right of the centre and the tip
    // left of it.
    const float h = next ? 2.6f : -2.6f;

    juce::Path chevron;
    chevron.startNewSubPath (cx - h, cy - 4.5f);
    chevron.lineTo (cx + h, cy);
    chevron.lineTo (cx - h, cy + 4.5f);

    g.setColour (down ? theme.accent : (highlighted ? theme.text : theme.textDim));
    g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

//==============================================================================
PresetSlotCell::PresetSlotCell (const ChromeTheme& t)
    : theme (t), prevArrow (t, false), nextArrow (t, true), name (t, 12.0f, true)
{
    name.setWantsKeyboardFocus (false);
    addAndMakeVisible (prevArrow);
    addAndMakeVisible (nextArrow);
    addAndMakeVisible (name);

    // The callbacks and the model are read at the time of the click, so the owner may install or
    // replace them after construction.
    name.onClick = [this] {
        if (callbacks.showMenu)
            callbacks.showMenu (name);
    };
    prevArrow.onClick = [this] {
        if (callbacks.step)
            callbacks.step (presetmenu::step (model, -1));
    };
    nextArrow.onClick = [this] {
        if (callbacks.step)
            callbacks.step (presetmenu::step (model, +1));
    };
}

bool PresetSlotCell::needsMeasuring (const presetmenu::Model& m) const
{
    // Compares with the stored model, so it has to run before setModel overwrites that. A change
    // of the current name or of the modified flag does not count.
    if (! measured || m.defaultName != model.defaultName || m.factory.size() != model.factory.size())
        return true;
    for (std::size_t i = 0; i < m.factory.size(); ++i)
        if (m.factory[i].category != model.factory[i].category || m.factory[i].name != model.factory[i].name)
            return true;
    return false;
}

int PresetSlotCell::widthOf (const juce::String& text) const
{
    // A throwaway item with the same theme and height measures exactly as the visible name does.
    FlatItem scratch (theme, name.fontHeight, true);
    scratch.setButtonText (text);
    const int w = scratch.preferredWidth (0);
    // The 4 spare pixels cover rounding: a text of 50.4 rounds to 50 and would be shortened at
    // that width, but fits in 54.
    return w > 0 ? w + 4 : 4;
}

// Only the factory names and the default name are measured, so the slot
// keeps one width for every factory preset; user names are elided instead.
bool PresetSlotCell::setModel (const presetmenu::Model& m)
{
    const bool measure = needsMeasuring (m);
    model = m;
    name.setButtonText (fromUtf8 (m.name));

    // Width of the name shown now, user preset or not; layout uses it as the upper limit.
    const int w = name.preferredWidth (0);
    textWidth = w > 0 ? w + 4 : 4;

    const int before = wantedNameWidth;
    if (measure)
    {
        int wanted = widthOf (fromUtf8 (m.defaultName));
        for (const auto& entry : m.factory)
            wanted = juce::jmax (wanted, widthOf (fromUtf8 (entry.name)));
        wantedNameWidth = wanted;
        measured = true;
    }

    layout();
    repaint();
    // A longer user name alone returns false, since it changes only what is laid out inside the
    // slot.
    return wantedNameWidth != before;
}

void PresetSlotCell::setNameWidth (int width)
{
    if (width == nameWidth)
        return;
    nameWidth = width;
    layout();
}

void PresetSlotCell::layout()
{
    const int h = getHeight();
    shownNameWidth = juce::jlimit (0, juce::jmax (textWidth, minimumNameWidth), nameWidth);
    markX = shownNameWidth + 41;
    prevArrow.setBounds (prevX, 0, 18, h);
    nextArrow.setBounds (nextX, 0, 18, h);
    name.setBounds (nameX, 4, shownNameWidth, h - 8 < 1 ? 0 : h - 8);
    repaint();
}

void PresetSlotCell::resized() { layout(); }

void PresetSlotCell::paint (juce::Graphics& g)
{
    if (! model.modified || ! name.isVisible())
        return;

    const float ascent = juce::Font (12.0f).getAscent();
    const auto nb = name.getBounds().toFloat();
    g.setColour (atAlpha (theme.warn, 0.95));
    // The top of the mark lies half an ascent plus 1 above the middle of the name, which puts it
    // near the top of the letters.
    g.fillEllipse (static_cast<float> (markX), nb.getY() + nb.getHeight() / 2.0f - ascent / 2.0f - 1.0f, markSize,
                   markSize);
}

} // namespace quorvane::appkit::chrome
