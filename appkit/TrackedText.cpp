/*
 * Lays out one line of text with extra space between its glyphs, measures it and draws it.
 * spacedLine builds the glyphs for measuring and drawing alike, so a width found by fitHeight
 * matches what drawTracked draws with the same height and tracking. drawPlaced then shifts the
 * finished line into its area.
 */
#include "appkit/TrackedText.h"

#include "appkit/Typefaces.h"

namespace reverb::ui
{
namespace
{
juce::GlyphArrangement spacedLine (const juce::Font& font, const juce::String& text, float step)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    // Each glyph moves by its own index times the step: with a step of 2, glyph 3 moves by 6, so
    // every gap grows by 2 and glyph 0 stays put.
    if (step != 0.0f)
        for (int i = 1; i < glyphs.getNumGlyphs(); ++i)
            glyphs.moveRangeOfGlyphs (i, 1, static_cast<float> (i) * step, 0.0f);
    return glyphs;
}

float inkWidth (const juce::GlyphArrangement& glyphs)
{
    return glyphs.getNumGlyphs() > 0 ? glyphs.getBoundingBox (0, -1, true).getWidth() : 0.0f;
}

// Places the glyph box, not the origin, so a first glyph's side bearing
// cannot push right-justified text past the area.
void drawPlaced (juce::Graphics& g, juce::GlyphArrangement glyphs, const juce::Font& font, juce::Rectangle<float> area,
                 int justification)
{
    if (glyphs.getNumGlyphs() == 0)
        return;

    const auto box = glyphs.getBoundingBox (0, -1, true);
    float x = area.getCentreX() - box.getWidth() / 2.0f;
    if ((justification & juce::Justification::right) != 0)
        x = area.getRight() - box.getWidth();
    else if ((justification & juce::Justification::left) != 0)
        x = area.getX();

    // For an area at y 10 that is 20 high, ascent 12 and descent 4 give a baseline of 20 + 4 = 24;
    // the text then spans 12 to 28, centred on 20.
    const float baseline = area.getY() + area.getHeight() / 2.0f + (font.getAscent() - font.getDescent()) / 2.0f;
    glyphs.moveRangeOfGlyphs (0, -1, x - box.getX(), baseline);
    glyphs.draw (g);
}
} // namespace

float textWidth (const juce::Font& font, const juce::String& text)
{
    if (text.isEmpty())
        return 0.0f;
    return inkWidth (spacedLine (font, text, 0.0f));
}

juce::GlyphArrangement tracked (const juce::String& text, float height, float tracking)
{
    return spacedLine (displayFont (height), text, height * tracking);
}

void drawTracked (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
                  float tracking, int justification)
{
    if (text.isEmpty())
        return;
    drawPlaced (g, tracked (text, height, tracking), displayFont (height), area, justification);
}

void drawTracked (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
                  float tracking, int justification)
{
    if (text.isEmpty())
        return;
    g.setFont (font);
    drawPlaced (g, spacedLine (font, text, font.getHeight() * juce::jmax (tracking, 0.0f)), font, area, justification);
}

float fitHeight (const juce::String& text, float height, float tracking, float maxWidth, float minHeight)
{
    // The last height is not measured: from 12 with a minimum of 10.25, text that is too wide goes
    // through 11.5, 11 and 10.5 to 10 and stops there, even if it is still too wide.
    while (height > minHeight)
    {
        const float width = text.isEmpty() ? 0.0f : inkWidth (tracked (text, height, tracking));
        if (width <= maxWidth)
            break;
        height -= 0.5f;
    }
    return height;
}

} // namespace reverb::ui
