/*
 * Checks colour arithmetic, the embedded typefaces and the drawing of tracked text. The colour and
 * apostrophe tests compare plain values, while the tests on the fixture work with fonts and need
 * JUCE's GUI side running. Drawing is judged by its pixels: render paints white on a transparent
 * image, inkSpan finds where the ink begins and ends, and samePixels compares two results.
 */
#include "appkit/Look.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <string>

using namespace reverb::ui;

namespace
{
class Look : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI framework;
};

// The first and last columns (or rows) of an image with ink, -1 when blank.
std::pair<int, int> inkSpan (const juce::Image& image, bool columns = true)
{
    const int outer = columns ? image.getWidth() : image.getHeight();
    const int inner = columns ? image.getHeight() : image.getWidth();
    int first = -1, last = -1;
    // Alpha of 40 or less is taken as a faint smoothed edge, not ink. The break leaves only the
    // inner loop: one inked pixel settles a column, and the scan goes on so that last can still
    // grow. Ink in columns 10 to 12 gives { 10, 12 }.
    for (int i = 0; i < outer; ++i)
        for (int j = 0; j < inner; ++j)
            if ((columns ? image.getPixelAt (i, j) : image.getPixelAt (j, i)).getAlpha() > 40)
            {
                if (first < 0)
                    first = i;
                last = i;
                break;
            }
    return { first, last };
}

template <typename Draw>
juce::Image render (int w, int h, Draw&& draw)
{
    // The image starts out cleared to transparent, so alpha alone tells ink from background. The
    // software image type keeps the pixels in plain memory, away from a native renderer.
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    draw (g);
    return image;
}

// Walks the size of a only, so both images must have the same dimensions.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

TEST (ColourRules, AlphaBytesRoundHalvesToEven)
{
    // The byte is alpha × 255, rounded: 0.5 gives 127.5 and goes up to 128, 0.3 gives 76.5 and
    // goes down to 76, both to the even neighbour. Values outside 0 to 1 are clamped, and NaN
    // counts as 0.
    const struct
    {
        double alpha;
        int byte;
    } cases[] = {
        { 0.12, 0x1F }, { 0.24, 0x3D }, { 0.35, 0x59 }, { 0.5, 128 }, { 0.3, 76 },   { 0.1, 26 },
        { 0.7, 178 },   { 0.9, 230 },   { 0.0, 0 },     { 1.0, 255 }, { -0.2, 0 },   { 1.7, 255 },
        { 0.22, 56 },   { 0.95, 242 },  { 0.16, 41 },   { 0.08, 20 }, { 0.62, 158 }, { std::nan (""), 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.alpha);
        EXPECT_EQ (alphaByte (c.alpha), c.byte);
    }
}

TEST (ColourRules, AlphaMultipliesTheColoursOwnAlpha)
{
    // Red, green and blue stay as they are, even at alpha 0. 0x99 is 153, and 153 × 0.35 = 53.55
    // rounds to 54, which is 0x36.
    const struct
    {
        juce::uint32 colour;
        double alpha;
        juce::uint32 expected;
    } cases[] = {
        { 0xFF9778FF, 0.12, 0x1F9778FF },
        { 0xFF9778FF, 0.35, 0x599778FF },
        { 0xFF9778FF, 1.0, 0xFF9778FF },
        // Dim text at alpha 1 stays dim; at 0.35 it gets dimmer still.
        { 0x99FFFFFF, 1.0, 0x99FFFFFF },
        { 0x99FFFFFF, 0.35, 0x36FFFFFF },
        { 0x99FFFFFF, 0.4, 0x3DFFFFFF },
        { 0xFFFF8A3D, 0.0, 0x00FF8A3D },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (c.colour) + " at " + juce::String (c.alpha));
        EXPECT_EQ (atAlpha (juce::Colour (c.colour), c.alpha).getARGB(), c.expected);
    }
}

TEST (ColourRules, BrighteningMovesEachChannelTowardsWhite)
{
    // An amount of 0 or less changes nothing; at -1 the divisor 1 + amount would be zero. Black by
    // 0.25 gives 255 − 255 / 1.25 = 51, which is 0x33.
    const struct
    {
        juce::uint32 colour;
        double amount;
        juce::uint32 expected;
    } cases[] = {
        // 255 − (255 − c) / 1.3, cut to an integer: 0x97 → 175 (exactly), 0x78 → 151, 0xFF stays.
        { 0xFF9778FF, 0.3, 0xFFAF97FF },  { 0xFFFF8A3D, 0.3, 0xFFFFA569 },
        { 0xFF000000, 0.25, 0xFF333333 }, { 0x80112233, 0.0, 0x80112233 },
        { 0x80112233, -1.0, 0x80112233 }, { 0x40000000, 1.0, 0x407F7F7F }, // alpha kept; 127.5 is cut to 127
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (c.colour) + " by " + juce::String (c.amount));
        EXPECT_EQ (brightened (juce::Colour (c.colour), c.amount).getARGB(), c.expected);
    }
}

TEST (Palette, DerivedColoursFollowTheAlphaRule)
{
    EXPECT_EQ (palette::accentWash, atAlpha (palette::accent, 0.12));
    EXPECT_EQ (palette::accentEdge, atAlpha (palette::accent, 0.24));
    EXPECT_EQ (palette::textDim.getARGB(), 0x99FFFFFFu);
    EXPECT_EQ (palette::bgPanel.getARGB(), 0xFF111119u);
}

TEST_F (Look, BothTypefacesLoadFromTheEmbeddedData)
{
    const auto text = textTypeface();
    const auto display = displayTypeface();
    // Asserted, because the lines below dereference both pointers.
    ASSERT_NE (text, nullptr);
    ASSERT_NE (display, nullptr);
    EXPECT_EQ (text->getName(), "Science Gothic");
    EXPECT_EQ (display->getName(), "Michroma");
    EXPECT_EQ (text->getStyle(), "Light"); // the weight-300 face
    EXPECT_EQ (display->getStyle(), "Regular");

    // Built once: every call hands out the same typeface.
    EXPECT_EQ (textTypeface().get(), text.get());
    EXPECT_EQ (displayTypeface().get(), display.get());

    // The fonts use them, at the asked height.
    EXPECT_EQ (textFont (13.0f).getTypefacePtr().get(), text.get());
    EXPECT_EQ (displayFont (20.0f).getTypefacePtr().get(), display.get());
    EXPECT_FLOAT_EQ (displayFont (20.0f).getHeight(), 20.0f);
    EXPECT_FLOAT_EQ (displayFont (20.0f).getExtraKerningFactor(), 0.0f);
}

TEST_F (Look, TheFacesHoldTheGlyphsTheKitDraws)
{
    for (auto face : { textTypeface(), displayTypeface() })
    {
        SCOPED_TRACE (face->getName());
        for (const auto* sample : { "Tarnwick", "Reverb", "0123456789", "\xE2\x80\x99", "\xC2\xB7", "gjpqy" })
        {
            juce::GlyphArrangement glyphs;
            glyphs.addLineOfText (juce::Font (face).withHeight (100.0f), juce::String::fromUTF8 (sample), 0, 0);
            juce::Path outline;
            glyphs.createPath (outline);
            // This shows only that the sample leaves an outline; telling a real letter from the
            // placeholder is the job of hasLetter.
            EXPECT_GT (outline.getBounds().getWidth(), 1.0f) << sample;
        }
    }
}

namespace
{
// A letter the face lacks is drawn as the face's placeholder glyph.
bool hasLetter (juce::Typeface::Ptr face, juce::juce_wchar letter)
{
    // An outline written out as text can be compared directly: two characters drawn with the same
    // glyph give equal strings.
    auto outlineOf = [&] (juce::juce_wchar c) {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (juce::Font (face).withHeight (100.0f), juce::String::charToString (c), 0, 0);
        juce::Path outline;
        glyphs.createPath (outline);
        return outline.toString();
    };
    return outlineOf (letter) != outlineOf (0xE000); // a private-use point no font maps
}
} // namespace

TEST_F (Look, TheTextFaceHasTheLettersOfEveryTranslation)
{
    // German, Ukrainian and Russian, Czech, Spanish, French, Italian, Polish,
    // Portuguese, Romanian, Turkish, and Vietnamese for names.
    for (const juce::juce_wchar c : { U'\u00DF', U'\u00FC', U'\u0416', U'\u0457', U'\u0454', U'\u0491', U'\u044B',
                                      U'\u0159', U'\u016F', U'\u00F1', U'\u00E7', U'\u00E8', U'\u0142', U'\u0144',
                                      U'\u00E3', U'\u0219', U'\u021B', U'\u011F', U'\u0131', U'\u01A1', U'\u1EC7' })
        EXPECT_TRUE (hasLetter (textTypeface(), c)) << std::hex << static_cast<unsigned> (c);
}

TEST_F (Look, TheDisplayFaceHasTheLettersOfLatinLanguages)
{
    // The list leaves out the Cyrillic and Vietnamese letters that the text face is held to, so
    // this face is not tested for them.
    for (const juce::juce_wchar c : { U'\u00DF', U'\u00FC', U'\u0159', U'\u0142', U'\u0219', U'\u011F', U'\u00E3' })
        EXPECT_TRUE (hasLetter (displayTypeface(), c)) << std::hex << static_cast<unsigned> (c);
}

TEST_F (Look, DataFreeTypeCannotReadGivesNoTypeface)
{
    // The bytes open with the signature of a WOFF2 font, so a check of the first four bytes alone
    // would let them through.
    const char garbage[] = "wOF2 this is not a font at all, only some bytes";
    EXPECT_EQ (typefaceFromData (garbage, sizeof (garbage)), nullptr);
    EXPECT_EQ (typefaceFromData (nullptr, 100), nullptr);
    EXPECT_EQ (typefaceFromData (garbage, 0), nullptr);
}

TEST_F (Look, TextWidthIncludesWhiteSpace)
{
    const auto font = textFont (14.0f);
    EXPECT_EQ (textWidth (font, {}), 0.0f);
    EXPECT_GT (textWidth (font, "Hall "), textWidth (font, "Hall"));
    EXPECT_GT (textWidth (font, " Hall"), textWidth (font, "Hall"));
}

TEST_F (Look, TrackingMovesEachGlyphByItsIndex)
{
    const juce::String word = "PLATE";
    auto plain = tracked (word, 20.0f, 0.0f);
    auto spaced = tracked (word, 20.0f, 0.1f);
    auto tight = tracked (word, 20.0f, -0.1f);
    // The loop pairs glyph i with letter i, which holds only if each letter gives one glyph.
    ASSERT_EQ (spaced.getNumGlyphs(), word.length());

    for (int i = 0; i < word.length(); ++i)
    {
        // Tracking is a share of the height: 0.1 at height 20 moves each glyph by 2 more than the
        // one before, so the first stays put and the fifth moves by 8.
        EXPECT_NEAR (spaced.getGlyph (i).getLeft() - plain.getGlyph (i).getLeft(), i * 20.0f * 0.1f, 1e-3);
        EXPECT_NEAR (tight.getGlyph (i).getLeft() - plain.getGlyph (i).getLeft(), -i * 20.0f * 0.1f, 1e-3);
        EXPECT_EQ (plain.getGlyph (i).getBaselineY(), 0.0f);
    }

    // One glyph: nothing to space.
    EXPECT_EQ (tracked ("A", 20.0f, 0.5f).getGlyph (0).getLeft(), tracked ("A", 20.0f, 0.0f).getGlyph (0).getLeft());
}

TEST_F (Look, FitHeightShrinksInHalfSteps)
{
    // Nothing fits a width of 1: every step down to the minimum is taken.
    EXPECT_FLOAT_EQ (fitHeight ("Ambience", 14.0f, 0.06f, 1.0f, 9.0f), 9.0f);
    // The minimum stops further steps but does not clamp the result: 14.2 comes down to 9.2, still
    // above 9, and one more half step gives 8.7.
    EXPECT_FLOAT_EQ (fitHeight ("Ambience", 14.2f, 0.06f, 1.0f, 9.0f), 8.7f);
    // At or below the minimum nothing is measured.
    EXPECT_FLOAT_EQ (fitHeight ("Ambience", 8.0f, 0.06f, 1.0f, 9.0f), 8.0f);
    // An empty text fits anything but a negative width.
    EXPECT_FLOAT_EQ (fitHeight ({}, 14.0f, 0.06f, 0.0f, 9.0f), 14.0f);
    // The empty text is 0 wide, which is more than -1, so every step is taken.
    EXPECT_FLOAT_EQ (fitHeight ({}, 14.0f, 0.06f, -1.0f, 9.0f), 9.0f);

    // A width that the text meets part of the way: the first half step that fits.
    const auto widthAt = [] (float h) {
        return tracked ("Ambience", h, 0.06f).getBoundingBox (0, -1, true).getWidth();
    };
    // With a limit halfway between the two widths, 12 is still too wide and 11.5 fits, five steps
    // down from 14.
    const float limit = (widthAt (12.0f) + widthAt (11.5f)) / 2.0f;
    EXPECT_FLOAT_EQ (fitHeight ("Ambience", 14.0f, 0.06f, limit, 6.0f), 11.5f);
    // A width that is met exactly counts as fitting, so no step is taken.
    EXPECT_FLOAT_EQ (fitHeight ("Ambience", 14.0f, 0.06f, widthAt (14.0f), 6.0f), 14.0f);
}

TEST_F (Look, RightJustifiedInkEndsAtTheAreaEdge)
{
    const juce::Rectangle<float> area (10.0f, 0.0f, 180.0f, 40.0f);
    for (const auto* word : { "Jolt", "Ray", "Hall" })
    {
        SCOPED_TRACE (word);
        const auto image = render (200, 40, [&] (juce::Graphics& g) {
            drawTracked (g, word, area, 24.0f, 0.1f, juce::Justification::centredRight);
        });
        // The area ends at x = 190, so 189 is its last column. Tracking adds 0.1 × 24 = 2.4 per
        // glyph; if it also counted after the last letter, the ink would stop short by more than
        // the tolerance of 1.
        EXPECT_NEAR (inkSpan (image).second, 189, 1);

        const auto leftImage = render (200, 40, [&] (juce::Graphics& g) {
            drawTracked (g, word, area, 24.0f, 0.1f, juce::Justification::centredLeft);
        });
        EXPECT_NEAR (inkSpan (leftImage).first, 10, 1);
    }
}

TEST_F (Look, TrackedTextIsCentredVertically)
{
    const auto font = displayFont (20.0f);
    const juce::Rectangle<float> area (0.0f, 10.0f, 200.0f, 40.0f);
    const auto image = render (
        200, 60, [&] (juce::Graphics& g) { drawTracked (g, "HHHH", area, font, 0.0f, juce::Justification::centred); });

    const auto [top, bottom] = inkSpan (image, false);
    // A line of ascent + descent is centred on y = 30, so its top is at 30 − (ascent + descent) /
    // 2 and the baseline one ascent below that. H has no descender, so its lowest row of ink sits
    // just above the baseline.
    const float baseline = 30.0f + (font.getAscent() - font.getDescent()) / 2.0f;
    EXPECT_NEAR (bottom + 1, baseline, 1.0f);
    EXPECT_LT (top, 30);
}

TEST_F (Look, NegativeTrackingCountsOnlyInTheHeightForm)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, 300.0f, 40.0f);
    const auto font = displayFont (24.0f);
    const auto draw = [&] (auto&&... args) {
        return render (300, 40, [&] (juce::Graphics& g) {
            drawTracked (g, "REVERB", area, args..., juce::Justification::centredLeft);
        });
    };

    // Given a font, negative tracking is treated as 0, to the pixel.
    EXPECT_TRUE (samePixels (draw (font, -0.1f), draw (font, 0.0f)));

    const auto span = [] (const juce::Image& i) { return inkSpan (i).second - inkSpan (i).first; };
    EXPECT_LT (span (draw (24.0f, -0.1f)), span (draw (24.0f, 0.0f)) - 10);
    EXPECT_GT (span (draw (font, 0.2f)), span (draw (font, 0.0f)) + 20);
}

TEST_F (Look, EmptyTextDrawsNothing)
{
    const auto image = render (50, 20, [] (juce::Graphics& g) {
        drawTracked (g, {}, { 0, 0, 50, 20 }, 12.0f, 0.1f, juce::Justification::centred);
        drawTracked (g, {}, { 0, 0, 50, 20 }, textFont (12.0f), 0.1f, juce::Justification::centred);
    });
    EXPECT_EQ (inkSpan (image).first, -1);
}

TEST (Apostrophes, BecomeTheRightSingleQuotationMark)
{
    // The size is in UTF-8 bytes: the mark takes three where the apostrophe took one, so these
    // four characters become 3 + 3 = 6 bytes.
    const auto curly = curlyApostrophes ("it's");
    EXPECT_EQ (curly.size(), 6u);
    EXPECT_EQ (curlyApostrophes ("don't"), "don\xE2\x80\x99t");
    EXPECT_EQ (curlyApostrophes ("don't").size(), 7u);
    EXPECT_EQ (curlyApostrophes ("Tarnwick \xC3\xA9"), "Tarnwick \xC3\xA9");
    EXPECT_EQ (curlyApostrophes ("''"), "\xE2\x80\x99\xE2\x80\x99");
    EXPECT_EQ (curlyApostrophes (""), "");
}
