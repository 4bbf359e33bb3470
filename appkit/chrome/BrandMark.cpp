/*
 * Measures the two names once, in the constructor, from their glyph outlines at height 100, and
 * scales those numbers for each size asked for later. The method layout turns a height into font
 * sizes, baselines and logo squares; preferredWidth and paint both go through it and check its
 * valid flag before using the result. Settings such as inset, compact and maxSecondScale are read
 * afresh on each call, so a change needs no new measurement, but the text itself is not measured
 * again if firstLine or secondLine is replaced.
 */
#include "appkit/chrome/BrandMark.h"

#include "appkit/Apostrophes.h"
#include "appkit/ColourRules.h"
#include "appkit/Typefaces.h"
#include "appkit/chrome/Logo.h"

#include <cmath>

namespace quorvane::appkit::chrome
{
namespace
{
constexpr float measureHeight = 100.0f;
constexpr float lineGap = 0.3f; // between the lines, a fraction of h1
constexpr float huge = 1e30f;
constexpr float defaultInset = 47.0f;

struct Ink
{
    float x = 0.0f, width = 0.0f, ascent = 0.0f, descent = 0.0f;
};

Ink inkOf (const juce::String& text, float height)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (reverb::ui::displayFont (height), text, 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    const auto b = outline.getBounds();
    // The baseline lies at y = 0 and y grows downwards, so ink from -72 to 20 gives an ascent of
    // 72 and a descent of 20. Text that stays above the baseline gets a descent of 0, not a
    // negative one.
    return { b.getX(), b.getWidth(), -b.getY(), juce::jmax (b.getBottom(), 0.0f) };
}

juce::String curly (std::string_view text)
{
    const auto s = reverb::ui::curlyApostrophes (text);
    return juce::String::fromUTF8 (s.data(), static_cast<int> (s.size()));
}

// A name without ink measures zero and fails here, which keeps layout from dividing by a zero
// width. The explicit finite check also turns away NaN.
bool inRange (float v) { return std::isfinite (v) && v > 0.0f && v < huge; }
bool inRangeOrZero (float v) { return std::isfinite (v) && v >= 0.0f && v < huge; }

void drawLine (juce::Graphics& g, const juce::String& text, float height, float x, float baseline)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (reverb::ui::displayFont (height), text, 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    // Shifting by the ink's left edge, not the glyph origin, makes both lines start flush at x
    // although their first letters have different side bearings. A count of -1 moves the whole
    // line.
    glyphs.moveRangeOfGlyphs (0, -1, x - outline.getBounds().getX(), baseline);
    glyphs.draw (g);
}
} // namespace

BrandMark::BrandMark (const ProductRecord& product, Painter p)
    : firstLine (curly (product.makerName)), secondLine (curly (product.productName)),
      link (juce::String::fromUTF8 (product.productPage.data(), static_cast<int> (product.productPage.size()))),
      painter (std::move (p))
{
    const auto first = inkOf (firstLine, measureHeight);
    const auto second = inkOf (secondLine, measureHeight);
    firstWidth = first.width;
    firstAscent = first.ascent;
    firstDescent = first.descent;
    secondWidth = second.width;
    secondAscent = second.ascent;
    secondDescent = second.descent;

    capHeight = inkOf (juce::String::fromUTF8 ("Hbdfhklt\xE2\x80\x99"), measureHeight).ascent / measureHeight;
    descender = inkOf ("gjpqy", measureHeight).descent / measureHeight;

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void BrandMark::setLineColours (juce::Colour first, juce::Colour second)
{
    if (first == firstColour && second == secondColour)
        return;
    firstColour = first;
    secondColour = second;
    repaint();
}

BrandMark::Layout BrandMark::layout (float height) const
{
    // Each early return hands back a result with valid still false. Some fields may be filled in
    // by then, so callers must test valid and not the sizes.
    Layout r;
    const float side = juce::jmax (height - 11.0f, 0.0f);
    const float left = inset.value_or (defaultInset);

    // Names taller than the reference letters (accents, deep descenders)
    // size the block by their own ink, so they still fit the square.
    const float cap = juce::jmax (capHeight, firstAscent / measureHeight, secondAscent / measureHeight);
    const float desc = juce::jmax (descender, firstDescent / measureHeight, secondDescent / measureHeight);

    // The comparisons are negated so that NaN, which fails every ordered comparison, is rejected
    // as well.
    if (! (cap > 0.0f) || ! (desc >= 0.0f) || ! (maxSecondScale >= 0.9f && maxSecondScale < huge))
        return r;
    // This is the block's height in units of h1 with the second line at its largest. The first
    // line's descent is left out because it hangs into the gap. With cap 0.7, desc 0.2 and a limit
    // of 1.6 it is 0.9 * 1.6 + 0.7 + 0.3 = 2.44, so a height of 59 gives a side of 48 and an h1 of
    // about 19.7.
    const float f = (cap + desc) * maxSecondScale + cap + lineGap;
    if (! (f < huge))
        return r;

    if (! inRange (side) || ! inRange (firstWidth) || ! inRange (secondWidth) || ! inRange (firstAscent) ||
        ! inRange (secondAscent) || ! inRangeOrZero (firstDescent) || ! inRangeOrZero (secondDescent))
        return r;

    r.h1 = side / f;
    r.ratio = firstWidth / secondWidth;
    // Scaling the second line by the width ratio makes both lines equally wide: 300 over 250 gives
    // 1.2. Outside the limits they differ: 300 over 150 would need 2, is cut to 1.6 by default and
    // leaves the second line at 80% of the first; 200 over 400 would need 0.5, is raised to 0.9
    // and leaves it wider.
    r.scaleCase = r.ratio > maxSecondScale ? 2 : (r.ratio < 0.9f ? 1 : 0);
    r.scale = r.scaleCase == 2 ? maxSecondScale : (r.scaleCase == 1 ? 0.9f : r.ratio);
    r.h2 = r.h1 * r.scale;
    r.w1 = firstWidth * r.h1 / measureHeight;
    r.w2 = secondWidth * r.h2 / measureHeight;

    const float used =
        (firstAscent / measureHeight + lineGap) * r.h1 + (secondAscent + secondDescent) / measureHeight * r.h2;
    // The small tolerance absorbs float rounding, since h1 * f should equal side exactly.
    if (r.h1 * f > side * 1.00001f || used > side * 1.00001f)
        return r;

    // The height the real ink leaves over is split evenly above and below, which centres the block
    // on the logo square.
    r.b1 = (side - used) / 2.0f + firstAscent * r.h1 / measureHeight;
    r.b2 = r.b1 + lineGap * r.h1 + secondAscent * r.h2 / measureHeight;

    r.logo = { left, r.textTop, side, side };
    if (compact != 0)
    {
        r.textX = left + side + 10.0f;
        r.icon = r.logo;
    }
    else
    {
        r.textX = left + side + 18.0f;
        r.icon = { r.textX + juce::jmax (r.w1, r.w2) + 18.0f, r.textTop, side, side };
    }
    r.valid = true;
    return r;
}

int BrandMark::preferredWidth (int height) const
{
    const float side = juce::jmax (static_cast<float> (height) - 11.0f, 0.0f);
    // The width counts from the logo's left edge, so inset is not part of it. At height 59 the
    // compact form needs 48 + 10 plus the wider line plus 2. If the layout is invalid, the text's
    // share is left out.
    float width = compact != 0 ? side + 10.0f : 2.0f * (side + 18.0f);
    const auto l = layout (static_cast<float> (height));
    if (l.valid)
        width += juce::jmax (l.w1, l.w2) + 2.0f;
    return static_cast<int> (std::ceil (width));
}

void BrandMark::paint (juce::Graphics& g)
{
    const auto l = layout (static_cast<float> (getHeight()));
    if (! l.valid)
        return;

    if (const auto* logo = logoFor (logoColour))
        logo->drawWithin (g, l.logo, juce::RectanglePlacement::centred, 1.0f);

    if (compact == 0 && painter)
        painter (g, l.icon, hovered);

    g.setColour (hovered ? firstHover.value_or (reverb::ui::brightened (firstColour, 0.3)) : firstColour);
    drawLine (g, firstLine, l.h1, l.textX, l.textTop + l.b1);
    g.setColour (hovered ? secondHover.value_or (reverb::ui::brightened (secondColour, 0.3)) : secondColour);
    drawLine (g, secondLine, l.h2, l.textX, l.textTop + l.b2);
}

void BrandMark::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void BrandMark::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void BrandMark::mouseUp (const juce::MouseEvent& e)
{
    if (opener && getLocalBounds().contains (e.getPosition()))
        opener (juce::URL (link));
}

} // namespace quorvane::appkit::chrome
