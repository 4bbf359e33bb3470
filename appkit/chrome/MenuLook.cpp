/*
 * Gives popup menus the colours and font of a theme. The colours are registered once in the
 * constructor, while the typeface and kerning are copies read again at each font request. Without
 * a typeface, the item font and the section headers are left to LookAndFeel_V4.
 */
#include "appkit/chrome/MenuLook.h"

#include "appkit/ColourRules.h"

namespace quorvane::appkit::chrome
{

MenuLook::MenuLook (const ChromeTheme& theme) : typeface (theme.typeface), kerning (theme.kerning)
{
    setColour (juce::PopupMenu::backgroundColourId, reverb::ui::brightened (theme.background, 0.25));
    setColour (juce::PopupMenu::textColourId, theme.text);
    setColour (juce::PopupMenu::headerTextColourId, theme.textDim);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, reverb::ui::atAlpha (theme.accent, 0.35));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
}

juce::Font MenuLook::fontAt (float height) const
{
    if (typeface == nullptr)
        return juce::Font (height);
    return juce::Font (typeface).withHeight (height).withExtraKerningFactor (kerning);
}

juce::Font MenuLook::getPopupMenuFont()
{
    return typeface != nullptr ? fontAt (14.0f) : LookAndFeel_V4::getPopupMenuFont();
}

void MenuLook::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                           const juce::String& name)
{
    if (typeface == nullptr)
    {
        LookAndFeel_V4::drawPopupMenuSectionHeader (g, area, name);
        return;
    }

    g.setFont (fontAt (12.0f));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    // The text starts 12 from the left and stops 4 before the right edge. Bottom justification
    // within 0.8 of the height keeps it off the first item: in a header 20 high the text box ends
    // at 16.
    g.drawFittedText (name, area.getX() + 12, area.getY(), area.getWidth() - 16,
                      static_cast<int> (area.getHeight() * 0.8f), juce::Justification::bottomLeft, 1);
}

} // namespace quorvane::appkit::chrome
